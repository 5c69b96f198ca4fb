#pragma once

class CEncoderPlugin;

// Sees to it that the MP3 encoder has its program: the one it knows, else the one on PATH, else one it can download.
// Throws a Failure when there is none.
void ProvideLame(CEncoderPlugin& mp3Encoder);
