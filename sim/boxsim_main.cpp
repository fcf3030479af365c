// eobd-boxsim: an interface box with a simulated car on a pseudo-terminal, so the tester
// can be tried without hardware: it opens COM<n> of its working folder, which is linked here.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/ptyserver.h"

namespace {

// Written by the signal handler, which can touch nothing but a flag of this type.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

void printHelp() {
    std::printf(
        "usage: eobd-boxsim [--vehicle petrol|diesel|j1850|nocar|bytes] [--port N] [--dir DIR]\n"
        "                   [--protocol WORD] [--still] [--no-pacing] [--late MS]\n"
        "                   [--log FILE] [--kernel-tty]\n"
        "\n"
        "Serves a simulated OBD interface box with a car behind it on a pseudo-terminal and\n"
        "links it as DIR/COM<N>, where the tester looks for its port (COM1 for the port digit\n"
        "1 of menutexts.txt). Run the tester in DIR. Serves until Ctrl-C, SIGTERM or\n"
        "SIGHUP, then removes the link. The tester may close and reopen the port meanwhile.\n"
        "\n"
        "  --vehicle NAME  petrol: ISO 9141-2 petrol car, stored code P0100, lamp on,\n"
        "                          freeze frame (default)\n"
        "                  diesel: 29-bit CAN diesel car with fuel rail pressure, three codes\n"
        "                  j1850:  J1850 VPWM car with every reading the tester knows\n"
        "                  nocar:  a box with no car behind it (protocol word 0)\n"
        "                  bytes:  a line check: mode 1 PIDs 03..1F and 21..37 answer five\n"
        "                          bytes each, together every byte value 00..FF in order\n"
        "  --port N        link as COM<N>, N from 1 to 8 (default 1)\n"
        "  --dir DIR       folder for the link (default .)\n"
        "  --protocol WORD report this protocol word instead of the car's own (1 to 65535);\n"
        "                  the frames take that protocol's layout: 128 is 11-bit CAN\n"
        "  --still         readings keep their first values, so two runs show the same\n"
        "  --no-pacing     send answers at once instead of at 9600 baud\n"
        "  --late MS       a slow box: the acknowledge and status of every request, and\n"
        "                  the status of commands 4 to 6, come MS (1 to 10000) ms late\n"
        "  --log FILE      append every byte the PC sends to FILE, one per line in hex\n"
        "  --kernel-tty    leave the tester's side of the pseudo-terminal as the kernel makes\n"
        "                  a new terminal (echo, line editing, XON/XOFF flow control on), as\n"
        "                  a real serial port may be found, instead of making it raw\n"
        "  --help          this text\n");
}

struct Args {
    std::string vehicle = "petrol";
    int port = 1;
    std::string dir = ".";
    bool pacing = true;
    unsigned long protocol = 0;  // 0: the car's own
    bool still = false;
    unsigned long lateMs = 0;
    std::string log;
    bool kernelTty = false;
};

// A whole number from first to last, or false after printing why not.
bool parseNumber(const char* option, const std::string& text, unsigned long first,
                 unsigned long last, unsigned long& value) {
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, 10);
    if (!text.empty() && *end == '\0' && value >= first && value <= last) return true;
    std::fprintf(stderr, "eobd-boxsim: %s takes %lu to %lu, not %s\n", option, first, last,
                 text.c_str());
    return false;
}

// False after printing why the command line cannot be used.
bool parse(int argc, char** argv, Args& args, bool& help) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--no-pacing") {
            args.pacing = false;
        } else if (a == "--still") {
            args.still = true;
        } else if (a == "--kernel-tty") {
            args.kernelTty = true;
        } else if (a == "--protocol" && hasValue) {
            if (!parseNumber("--protocol", argv[++i], 1, 65535, args.protocol)) return false;
        } else if (a == "--late" && hasValue) {
            if (!parseNumber("--late", argv[++i], 1, 10000, args.lateMs)) return false;
        } else if (a == "--log" && hasValue) {
            args.log = argv[++i];
        } else if (a == "--vehicle" && hasValue) {
            args.vehicle = argv[++i];
        } else if (a == "--dir" && hasValue) {
            args.dir = argv[++i];
        } else if (a == "--port" && hasValue) {
            const std::string n = argv[++i];
            if (n.size() != 1 || n[0] < '1' || n[0] > '8') {
                std::fprintf(stderr, "eobd-boxsim: --port takes 1 to 8, not %s\n", n.c_str());
                return false;
            }
            args.port = n[0] - '0';
        } else {
            std::fprintf(stderr, "eobd-boxsim: unknown or incomplete option %s (see --help)\n",
                         a.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    bool help = false;
    if (!parse(argc, argv, args, help)) return 2;
    if (help) {
        printHelp();
        return 0;
    }
    sim::Vehicle vehicle;
    if (!sim::vehicleByName(args.vehicle, vehicle)) {
        std::fprintf(stderr, "eobd-boxsim: unknown vehicle %s (see --help)\n",
                     args.vehicle.c_str());
        return 2;
    }
    if (args.protocol != 0) vehicle.protocolMask = static_cast<std::uint16_t>(args.protocol);
    if (args.still) {
        for (auto& [pid, value] : vehicle.mode1Values) value = sim::fixedValue(value(0));
    }
    sim::BoxOptions options;
    if (!args.pacing) options.bytePeriodUs = 0;
    options.slowAnswerUs = static_cast<std::uint32_t>(args.lateMs * 1000);

    sim::PtyServer server(vehicle, options);
    if (args.kernelTty) server.keepKernelSettings();
    if (!server.open() || !server.linkAs(args.dir, args.port)) {
        std::fprintf(stderr, "eobd-boxsim: %s\n", server.error().c_str());
        return 1;
    }

    struct sigaction sa {};
    sa.sa_handler = requestStop;
    // Closing the terminal it runs in stops it as cleanly as Ctrl-C: the link goes too.
    for (const int stopSignal : {SIGINT, SIGTERM, SIGHUP}) sigaction(stopSignal, &sa, nullptr);

    std::FILE* log = nullptr;
    if (!args.log.empty()) {
        log = std::fopen(args.log.c_str(), "a");
        if (!log) {
            std::fprintf(stderr, "eobd-boxsim: cannot write %s\n", args.log.c_str());
            return 1;
        }
        // Line by line, so that a test watching the file sees each byte as it comes.
        server.onInput([log](std::uint8_t b) {
            std::fprintf(log, "%02X\n", b);
            std::fflush(log);
        });
    }

    std::printf("serving %s on %s, linked as %s\n", vehicle.name.c_str(),
                server.slavePath().c_str(), server.linkPath().c_str());
    std::fflush(stdout);
    server.serve([] { return stopRequested == 0; });
    if (log) std::fclose(log);
    return 0;
}
