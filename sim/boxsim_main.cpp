// eobd-boxsim: an interface box (or an ELM327 adapter) with a simulated car on a
// pseudo-terminal, so the tester can be tried without hardware: it opens COM<n> of its
// working folder, which is linked here.
#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "link/byteport.h"
#include "sim/ptyserver.h"

namespace {

// Written by the signal handler, which can touch nothing but a flag of this type.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

void printHelp() {
    std::printf(
        "usage: eobd-boxsim [--vehicle petrol|diesel|j1850|nocar|bytes|sevencodes] [--port N]\n"
        "                   [--dir DIR] [--engine-running] [--first-frame-only]\n"
        "                   [--protocol WORD] [--still] [--no-pacing] [--late MS]\n"
        "                   [--log FILE] [--kernel-tty] [--can-filler HEX]\n"
        "                   [--interface box|elm327] [--baud N] [--elm-version X.Y]\n"
        "                   [--second-ecu] [--second-ecu-first] [--reset-after N]\n"
        "                   [--headers-off] [--chip N] [--firmware N]\n"
        "                   [--ignition-off-after N] [--several-pids all|first|none]\n"
        "                   [--search-ms N]\n"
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
        "                  sevencodes: the petrol car with seven stored codes and two\n"
        "                          pending ones (with --protocol 128 on CAN)\n"
        "  --port N        link as COM<N>, N from 1 to 8 (default 1)\n"
        "  --dir DIR       folder for the link (default .)\n"
        "  --protocol WORD report this protocol word instead of the car's own (1 to 65535);\n"
        "                  the frames take that protocol's layout: 128 is 11-bit CAN\n"
        "  --still         readings keep their first values, so two runs show the same\n"
        "  --no-pacing     send answers at once instead of at 9600 baud (an ELM327: with no\n"
        "                  time for the line, the bus, the car or the protocol search)\n"
        "  --late MS       a slow box: the acknowledge and status of every request, and\n"
        "                  the status of commands 4 to 6, come MS (1 to 10000) ms late;\n"
        "                  an ELM327: every byte it sends, its echo too, comes MS ms\n"
        "                  late, as over Bluetooth\n"
        "  --log FILE      append every byte the PC sends to FILE, one per line in hex\n"
        "  --kernel-tty    leave the tester's side of the pseudo-terminal as the kernel makes\n"
        "                  a new terminal (echo, line editing, XON/XOFF flow control on), as\n"
        "                  a real serial port may be found, instead of making it raw\n"
        "  --can-filler HEX\n"
        "                  pad CAN frames to eight data bytes with this byte, 00 to FF\n"
        "                  (default 00; many cars pad with 55, AA or CC)\n"
        "  --interface box|elm327\n"
        "                  box: the interface box and its one-byte commands at 9600 baud\n"
        "                  (default); elm327: an ELM327 adapter speaking its text commands,\n"
        "                  with the line rate, the car's and the bus's timing of a real one\n"
        "  --baud N        the rate the ELM327 listens at: 9600, 19200, 38400 (default),\n"
        "                  57600, 115200, 230400 or 500000; it ignores a PC at any other\n"
        "  --elm-version X.Y\n"
        "                  the ELM327 chip version in its ATI answer (default 1.5); before\n"
        "                  1.3 it does not take the answer count after a request\n"
        "  --second-ecu    a second control unit (the gearbox) answers the ELM327 too\n"
        "  --second-ecu-first\n"
        "                  as --second-ecu, the gearbox answering before the engine\n"
        "  --reset-after N the ELM327 restarts (a supply dip while cranking) during the\n"
        "                  request after its first N OBD requests, as a brown-out does\n"
        "  --headers-off   the ELM327 answers OK to ATH1 and keeps headers off, as some\n"
        "                  clones do\n"
        "  --chip N        the box reports chip number N (1 to 65535; default 2600)\n"
        "  --firmware N    the box reports firmware version N in hundredths (0 to 65535;\n"
        "                  default 106, shown as 1.06)\n"
        "  --engine-running\n"
        "                  the engine runs: the car refuses to clear its codes (7F 04 22)\n"
        "  --first-frame-only\n"
        "                  a box that passes only the first bus frame of a longer answer\n"
        "  --ignition-off-after N\n"
        "                  the car answers its first N (1 to 1000000) OBD requests, then\n"
        "                  none, as when the ignition is switched off: the box refuses each\n"
        "                  request, the ELM327 says NO DATA\n"
        "  --several-pids all|first|none\n"
        "                  how the engine takes a mode 1 request of several PIDs on CAN:\n"
        "                  all answered in one message (default), only the first, or no\n"
        "                  answer, as some engines do\n"
        "  --search-ms N   the ELM327's automatic protocol search takes at least N (1 to\n"
        "                  60000) ms, as on an old car slow to wake\n"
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
    std::uint8_t canFiller = 0x00;
    bool elm = false;
    unsigned long baud = 38400;
    std::string elmVersion = "1.5";
    bool secondEcu = false;
    bool secondEcuFirst = false;
    unsigned long resetAfter = 0;
    bool headersOff = false;
    unsigned long chip = 0;  // 0: the car's own
    long firmware = -1;      // -1: the car's own
    bool kernelTty = false;
    bool engineRunning = false;
    bool firstFrameOnly = false;
    unsigned long ignitionOffAfter = 0;  // 0: the ignition stays on
    sim::Vehicle::SeveralPids severalPids = sim::Vehicle::SeveralPids::answered;
    unsigned long searchMs = 0;  // 0: as long as the buses take
};

// "1.5", "2.1", "1.4b": a digit, a dot, a digit, and maybe a letter.
bool isChipVersion(const std::string& v) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return (v.size() == 3 || (v.size() == 4 && v[3] >= 'a' && v[3] <= 'z')) && digit(v[0]) &&
           v[1] == '.' && digit(v[2]);
}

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

// A byte in hexadecimal, 00 to FF, or false after printing why not.
bool parseHexByte(const char* option, const std::string& text, std::uint8_t& value) {
    const bool hex = !text.empty() && text.size() <= 2 &&
                     std::all_of(text.begin(), text.end(),
                                 [](unsigned char c) { return std::isxdigit(c) != 0; });
    if (hex) {
        value = static_cast<std::uint8_t>(std::strtoul(text.c_str(), nullptr, 16));
        return true;
    }
    std::fprintf(stderr, "eobd-boxsim: %s takes a byte in hex, 00 to FF, not %s\n", option,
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
        } else if (a == "--engine-running") {
            args.engineRunning = true;
        } else if (a == "--first-frame-only") {
            args.firstFrameOnly = true;
        } else if (a == "--protocol" && hasValue) {
            if (!parseNumber("--protocol", argv[++i], 1, 65535, args.protocol)) return false;
        } else if (a == "--ignition-off-after" && hasValue) {
            if (!parseNumber("--ignition-off-after", argv[++i], 1, 1000000, args.ignitionOffAfter))
                return false;
        } else if (a == "--search-ms" && hasValue) {
            if (!parseNumber("--search-ms", argv[++i], 1, 60000, args.searchMs)) return false;
        } else if (a == "--late" && hasValue) {
            if (!parseNumber("--late", argv[++i], 1, 10000, args.lateMs)) return false;
        } else if (a == "--can-filler" && hasValue) {
            if (!parseHexByte("--can-filler", argv[++i], args.canFiller)) return false;
        } else if (a == "--chip" && hasValue) {
            if (!parseNumber("--chip", argv[++i], 1, 65535, args.chip)) return false;
        } else if (a == "--firmware" && hasValue) {
            unsigned long firmware = 0;
            if (!parseNumber("--firmware", argv[++i], 0, 65535, firmware)) return false;
            args.firmware = static_cast<long>(firmware);
        } else if (a == "--second-ecu") {
            args.secondEcu = true;
        } else if (a == "--second-ecu-first") {
            args.secondEcu = true;
            args.secondEcuFirst = true;
        } else if (a == "--reset-after" && hasValue) {
            if (!parseNumber("--reset-after", argv[++i], 1, 1000000, args.resetAfter)) return false;
        } else if (a == "--headers-off") {
            args.headersOff = true;
        } else if (a == "--several-pids" && hasValue) {
            const std::string how = argv[++i];
            using enum sim::Vehicle::SeveralPids;
            if (how != "all" && how != "first" && how != "none") {
                std::fprintf(stderr,
                             "eobd-boxsim: --several-pids takes all, first or none, not %s\n",
                             how.c_str());
                return false;
            }
            args.severalPids = how == "all" ? answered : how == "first" ? firstOnly : ignored;
        } else if (a == "--interface" && hasValue) {
            const std::string kind = argv[++i];
            if (kind != "box" && kind != "elm327") {
                std::fprintf(stderr, "eobd-boxsim: --interface takes box or elm327, not %s\n",
                             kind.c_str());
                return false;
            }
            args.elm = kind == "elm327";
        } else if (a == "--baud" && hasValue) {
            const std::string n = argv[++i];
            if (!parseNumber("--baud", n, 9600, 500000, args.baud)) return false;
            if (!isLineSpeed(static_cast<std::uint32_t>(args.baud))) {
                std::fprintf(stderr, "eobd-boxsim: --baud takes an adapter's rate, not %s\n",
                             n.c_str());
                return false;
            }
        } else if (a == "--elm-version" && hasValue) {
            args.elmVersion = argv[++i];
            if (!isChipVersion(args.elmVersion)) {
                std::fprintf(stderr, "eobd-boxsim: --elm-version takes X.Y, not %s\n",
                             args.elmVersion.c_str());
                return false;
            }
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
    vehicle.canFiller = args.canFiller;
    vehicle.engineRunning = args.engineRunning;
    vehicle.ignitionOffAfter = args.ignitionOffAfter;
    vehicle.severalPids = args.severalPids;
    if (args.chip != 0) vehicle.chipNumber = static_cast<std::uint16_t>(args.chip);
    if (args.firmware >= 0) vehicle.firmwareVersion = static_cast<std::uint16_t>(args.firmware);
    if (args.still) {
        for (auto& [pid, value] : vehicle.mode1Values) value = sim::fixedValue(value(0));
    }
    std::unique_ptr<sim::PtyServer> served;
    if (args.elm) {
        sim::ElmOptions options;
        options.baud = static_cast<std::uint32_t>(args.baud);
        options.version = args.elmVersion;
        options.secondEcu = args.secondEcu;
        options.secondEcuFirst = args.secondEcuFirst;
        options.resetAfterRequests = args.resetAfter;
        options.headersStayOff = args.headersOff;
        options.latencyUs = static_cast<std::uint32_t>(args.lateMs * 1000);
        options.realTiming = args.pacing;
        options.searchUs = static_cast<std::uint32_t>(args.searchMs * 1000);
        served = std::make_unique<sim::PtyServer>(vehicle, options);
    } else {
        sim::BoxOptions options;
        if (!args.pacing) options.bytePeriodUs = 0;
        options.slowAnswerUs = static_cast<std::uint32_t>(args.lateMs * 1000);
        options.wholeAnswers = !args.firstFrameOnly;
        served = std::make_unique<sim::PtyServer>(vehicle, options);
    }
    sim::PtyServer& server = *served;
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

    std::printf("serving %s%s on %s, linked as %s\n", vehicle.name.c_str(),
                args.elm ? (" behind an ELM327 v" + args.elmVersion + " at " +
                            std::to_string(args.baud) + " baud")
                               .c_str()
                         : "",
                server.slavePath().c_str(), server.linkPath().c_str());
    std::fflush(stdout);
    server.serve([] { return stopRequested == 0; });
    if (log) std::fclose(log);
    return 0;
}
