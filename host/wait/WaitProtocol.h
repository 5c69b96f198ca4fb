#pragma once

// How the tools library talks to the program that shows a wait message. The program's standard input is a packet
// socket. Each packet it gets is the text, a NUL and a line of detail, in UTF-8; it ends when the socket does.
namespace wait_protocol
{

constexpr char kProgramName[] = "orvane-wait";
constexpr char kCancellableOption[] = "--cancellable";
constexpr int kLargestPacket = 4096;
// The one packet that goes the other way.
constexpr char kCancel = 'c';
// How often either side looks at the socket.
constexpr int kPollMs = 50;

} // namespace wait_protocol
