#pragma once
// Runs one role of a scripted game in this process on real loopback sockets
// and prints "step %d hash %016llx" after every step of the world (one step
// per network tick of the server) to `out`, with every network log line of the
// role after "log ". Meant for child processes of a test.
#include <cstdint>
#include <cstdio>
#include <functional>

// A server: reports its bound port through `onPort` once it listens; makes
// at least `minSteps` steps and goes on until two peers have been connected
// for `stepsWithBoth` steps (or `seconds` have passed), then keeps running a
// second so that every client gets the end, and closes.
void runReplServer(std::FILE* out, const std::function<void(int port)>& onPort, int minSteps, int stepsWithBoth,
                   double seconds);
// A client of the server on 127.0.0.1:port, until the server closes the game
// or `seconds` have passed.
void runReplClient(std::FILE* out, int port, double seconds);
