#pragma once

// From now on SIGINT, SIGTERM, SIGHUP and every other signal whose default would end the program end it at once, but
// in the words and with the status of a failure; a signal of a fault does so only where another program sent it. For
// the instants before a run has anything to clean up.
void EndOnInterruption();

// From now on the same signals only ask the program to stop, and passing the limit on a file's size or
// writing to a closed pipe is a failed write like any other.
void CatchInterruptions();

// Throws a Failure once the program was asked to stop.
void ThrowIfInterrupted();
