// Trouble codes: their five-character form, their description line from DTCtexts.txt, and
// the read and clear steps of the trouble code screen.
#pragma once

#include <cstdint>
#include <string>

class TDotMatrix5x7;

namespace diag {
struct StepContext;
}

// The file of trouble code descriptions, looked up in the working directory.
inline constexpr const char* dtcFileName = "DTCtexts.txt";

// Two upper-case hexadecimal digits, high nibble first.
std::string hexPair(std::uint8_t b);

// The code's five characters as the OBD standard writes them: P, C, B or U from bits 15
// and 14, then four hexadecimal digits of the low 14 bits (0x0100 is "P0100").
std::string formatDtc(std::uint16_t code);

// The description line shown for a code the file lacks: the template with the code's five
// characters over its first five (a shorter template is padded with blanks first).
std::string templateLine(const std::string& dtcTemplate, const std::string& dtcChars);

// Shows the line of DTCtexts.txt that describes `code` in `row`: the whole file is read,
// every line beginning with the code's five characters (case-sensitive) is shown in turn
// with a repaint, so the last one stays; without one the template line is shown.
// Throws InOutError when the file cannot be opened or read.
void lookupDtcText(diag::StepContext& context, TDotMatrix5x7& row, std::uint16_t code);

// A code's row: its description when DTCtexts.txt can be read, else its template line, so
// the screen still lists the codes the car reported.
void showCodeLine(diag::StepContext& context, TDotMatrix5x7& row, std::uint16_t code);
