#pragma once
// Starting a program with an argument list, never through a shell.
//
// Contract
// - The program is found on PATH when it holds no "/" (posix_spawnp), else taken as a path.
//   Win32: when it holds no "\", "/" or ":" it is searched (SearchPathW, ".exe" added) and
//   started with CreateProcessW under its full path.
// - Every argument reaches the program as one argv entry exactly as given: quotes, ";", "$(...)"
//   or blanks in it are plain characters, since no shell ever sees them. Win32: the command line
//   is quoted by the rules of the C runtime's argument splitter.
// - Standard input is /dev/null (NUL); standard output is captured when asked (else it goes to
//   /dev/null); standard error stays the caller's.
// - The call waits for the program to end. It never raises: a program that cannot be started
//   gives started == false.
#include <string>
#include <vector>

namespace zel::platform {

struct ProcessResult {
    bool started = false;
    int exitCode = -1;   // the exit status; -1 when the program was killed by a signal
    std::string output;  // standard output, when captured
};

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         bool captureOutput = false);

// The full path of the program file this process runs (/proc/self/exe; GetModuleFileNameW);
// empty when the system cannot tell.
std::string currentProgramFile();

// The full path of a program found on PATH (or the path itself when it holds a "/" and is an
// executable file); empty when there is none.
std::string findProgram(const std::string& program);

#ifndef _WIN32
// The same over a PATH-style list of folders (an empty element is the current folder), for a
// program another environment would start.
std::string findProgramOn(const std::string& program, const std::string& pathList);
#endif

}  // namespace zel::platform
