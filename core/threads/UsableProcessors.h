#pragma once

// How many processors this process may run on: the processors of its affinity mask, at least 1. Work that splits
// over threads takes one worker for each, and none beyond the caller's own thread when the answer is 1.
int GetUsableProcessorCount();
