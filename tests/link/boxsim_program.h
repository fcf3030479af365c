// eobd-boxsim started as a user starts it, for the tests that read it through the real port.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

// The started program: its process and its standard output (pid -1 and no output when it
// could not be started).
struct BoxSimProcess {
    pid_t pid = -1;
    FILE* said = nullptr;
};

// Starts EOBD_BOXSIM with these arguments in a process of its own.
inline BoxSimProcess startBoxSim(std::vector<const char*> args) {
    int out[2];
    if (pipe(out) != 0) return {};
    args.insert(args.begin(), EOBD_BOXSIM);
    args.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        execv(EOBD_BOXSIM, const_cast<char* const*>(args.data()));
        _exit(127);
    }
    close(out[1]);
    if (child < 0) {
        close(out[0]);
        return {};
    }
    return {child, fdopen(out[0], "r")};
}
