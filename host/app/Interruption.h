#pragma once

// From now on SIGINT, SIGTERM, SIGHUP and the like end the program at once, as their default would, but in the words
// and with the status of a failure. For the instants before a run has anything to clean up.
void EndOnInterruption();

// From now on SIGINT, SIGTERM and SIGHUP only ask the program to stop, and passing the limit on a file's size or
// writing to a closed pipe is a failed write like any other.
void CatchInterruptions();

// Throws a Failure once the program was asked to stop.
void ThrowIfInterrupted();
