// Connecting to the interface box and identifying it and the car.
#include <QFrame>
#include <QPushButton>
#include <array>
#include <string>

#include "context.h"
#include "controls/dmatrix.h"
#include "format.h"
#include "obd.h"
#include "steps.h"

namespace {

// Protocol names by the box's exact protocol word. The 12-cell field shows them as stored,
// trailing blanks included.
struct ProtocolName {
    std::uint16_t mask;
    const char* text;
};
constexpr std::array<ProtocolName, 10> protocolNames{{
    {1, "ISO9141-2"},
    {2, "ISO9141-2"},
    {4, "KWP2000 slow"},
    {8, "KWP2000 fast"},
    {16, "j1850 PWM   "},
    {32, "J1850 VPWM  "},
    {64, "CAN 11/250"},
    {128, "CAN 11/500"},
    {256, "CAN 29/250"},
    {512, "CAN 29/500"},
}};

// OBD standards by the value of PID 1C, 1 to 9.
constexpr std::array<const char*, 9> obdStandardNames{
    "OBDII", "OBD",          "OBD & OBDII", "OBDI",           "NO OBD",
    "EOBD",  "EOBD & OBDII", "EOBD & OBD",  "EOBD&OBD&OBDII",
};

constexpr std::uint8_t pidObdStandard = 0x1C;

const char* protocolName(std::uint16_t mask) {
    for (const ProtocolName& p : protocolNames)
        if (p.mask == mask) return p.text;
    return nullptr;
}

const char* obdStandardName(std::uint8_t value) {
    if (value < 1 || value > obdStandardNames.size()) return nullptr;
    return obdStandardNames[value - 1u];
}

// Chip number, " v", firmware version in units: "2600 v1.06".
std::string chipFieldText(const BoxLink& link) {
    return formatFixed(link.chipNumber, 4, 0) + " v" +
           formatFixed(link.firmwareVersion / 100.0, 4, 2);
}

}  // namespace

namespace diag {

namespace {

// A cable pulled and plugged back in leaves the port of the start dead (hung up, or never
// opened because nothing was there): the chosen port is opened again before the box is
// asked for. Quietly: when nothing answers, the no-connection screen says so. A healthy port
// is kept as it is.
void reopenDeadPort(StepContext& context) {
    const auto index = context.state.chosenPort();
    if (index && !context.link.port().portHealthy()) context.link.reopenPort(*index);
}

// Before an adapter's wait the window shows that the tester is at work: the connect screen
// without OK, with Back, which abandons the wait.
void showAdapterWait(Screen& screen) {
    screen.geri->show();
    repaintNow(screen);
}

// The box's ping first, byte for byte as always. Only when nothing answers it, an ELM327
// adapter is looked for on the same port, which takes up to about two seconds; its identity
// then lets it find the car's protocol, seconds more.
bool findInterface(StepContext& context) {
    BoxLink& link = context.link;
    if (link.isElm327()) showAdapterWait(context.screen);
    link.pingBox();
    if (!link.timedOut()) return true;
    if (link.isElm327()) return false;
    showAdapterWait(context.screen);
    return link.findElm327();
}

}  // namespace

void connectStep(StepContext& context) {
    Screen& screen = context.screen;
    BoxLink& link = context.link;
    screen.tamam->hide();
    screen.geri->hide();
    reopenDeadPort(context);
    if (!findInterface(context)) {
        context.state.screenState = ScreenState::noConnection;
        return;
    }
    const std::uint16_t protocol = link.readBoxIdentity();
    context.state.screenState = protocol == 0 ? ScreenState::noVehicle : ScreenState::identify;
    // A box that finds no car leaves the user on this screen; Back leads to the start.
    screen.geri->setVisible(protocol == 0);
    screen.cip->setValue(chipFieldText(link));
}

void identifyStep(StepContext& context) {
    BoxLink& link = context.link;
    if (const char* name = protocolName(link.protocolMask)) context.screen.pro->setValue(name);
    if (link.obdRequest(modeCurrentData, pidObdStandard)) {
        if (const char* name = obdStandardName(link.replyData[reply::A]))
            context.screen.tip->setValue(name);
    }
    context.state.screenState = ScreenState::supportedPids;
}

void supportedPidsStep(StepContext& context) {
    Screen& screen = context.screen;
    showMenuGroup(context, waitingMenuGroup);
    screen.Panel3->show();
    screen.tamam->hide();
    screen.geri->hide();
    readSupportBitmaps(context, modeCurrentData, reply::A);
    context.state.screenState = ScreenState::liveLayout;
}

}  // namespace diag
