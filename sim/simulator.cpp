#include "sim/simulator.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace sim {

SimulatedBox::SimulatedBox(Vehicle vehicle, BoxOptions options, MessageSink showMessage)
    : showMessage_(std::move(showMessage)) {
    auto box = std::make_unique<BoxCore>(std::move(vehicle), options);
    box_ = box.get();
    core_ = std::move(box);
}

SimulatedBox::SimulatedBox(Vehicle vehicle, ElmOptions options, MessageSink showMessage, Adapter)
    : showMessage_(std::move(showMessage)) {
    auto elm = std::make_unique<ElmCore>(std::move(vehicle), std::move(options));
    elm_ = elm.get();
    core_ = std::move(elm);
}

BoxCore& SimulatedBox::box() {
    if (box_ == nullptr) throw std::logic_error("not a box: an ELM327 adapter is simulated");
    return *box_;
}

ElmCore& SimulatedBox::elm() {
    if (elm_ == nullptr) throw std::logic_error("not an ELM327 adapter: a box is simulated");
    return *elm_;
}

void SimulatedBox::clearFaults() {
    if (box_) box_->clearFaults();
    if (elm_) elm_->clearFaults();
}

void SimulatedBox::openPort(std::uint8_t index) {
    if (index > 7) return;  // there is no COM9 and above to open
    ++openCalls_;
    if (!tryOpen(index) && showMessage_) showMessage_("no port");
}

void SimulatedBox::reopenPort(std::uint8_t index) {
    ++reopenCalls_;
    open_ = false;
    pending_.clear();
    if (index <= 7) tryOpen(index);
}

// A pulled cable leaves nothing to open until it is plugged back; a new open then gets a
// live line, whatever became of the one before.
bool SimulatedBox::tryOpen(std::uint8_t index) {
    openIndex_ = index;
    speed_ = 9600;
    const bool deviceGone = !lineUp() && !replugged_;
    open_ = !openFails_ && !deviceGone;
    if (open_ && !lineUp()) {
        hungUpAtUs_ = -1;
        replugged_ = false;
        pending_.clear();
    }
    return open_;
}

void SimulatedBox::hangUp() {
    if (lineUp()) hungUpAtUs_ = nowUs_;
    replugged_ = false;
}

void SimulatedBox::purgePort() {
    ++purges_;
    commands_.emplace_back();
    // Only what has already arrived is in the receive buffer; bytes still on the line
    // arrive after the purge, as on a real port.
    std::erase_if(pending_, [this](const WireByte& a) { return a.atUs <= nowUs_; });
}

void SimulatedBox::writeByte(std::uint8_t b) {
    if (commands_.empty()) commands_.emplace_back();
    commands_.back().push_back(b);
    if (!open_ || !lineUp() || speed_ != core_->baud()) return;  // the byte goes nowhere
    schedule(core_->receive(b, nowUs_));
}

std::vector<std::uint8_t> SimulatedBox::sentBytes() const {
    std::vector<std::uint8_t> all;
    for (const auto& command : commands_) all.insert(all.end(), command.begin(), command.end());
    return all;
}

void SimulatedBox::schedule(const Answer& answer) {
    if (answer.dropPending)
        std::erase_if(pending_, [this](const WireByte& a) { return a.atUs > nowUs_; });
    const std::int64_t lastUs = putOnLine(answer, nowUs_, core_->bytePeriodUs(), pending_);
    if (answer.hangUp) {
        hungUpAtUs_ = lastUs + 1;
        replugged_ = false;
    }
}

std::uint8_t SimulatedBox::readByte(std::uint16_t timeoutMs) {
    timedOut_ = true;
    if (!open_) return 0;  // a port that is not open fails at once
    const std::int64_t deadline = nowUs_ + std::int64_t{timeoutMs} * 1000;
    const bool lineDrops = hungUpAtUs_ >= 0;
    if (!pending_.empty() && pending_.front().atUs <= deadline &&
        (!lineDrops || pending_.front().atUs < hungUpAtUs_)) {
        nowUs_ = std::max(nowUs_, pending_.front().atUs);
        const std::uint8_t b = pending_.front().value;
        pending_.pop_front();
        timedOut_ = false;
        return speed_ == core_->baud() ? b : garbledAtOtherRate(b);
    }
    // A dropped line ends the wait at the moment it drops, as a hang-up wakes a real read.
    if (lineDrops && hungUpAtUs_ <= deadline) {
        nowUs_ = std::max(nowUs_, hungUpAtUs_);
        return 0;
    }
    nowUs_ = deadline;
    return 0;
}

void SimulatedBox::closePort() {
    ++closeCalls_;
    open_ = false;
    pending_.clear();
}

bool SimulatedBox::setSpeed(std::uint32_t baud) {
    if (!open_ || !isLineSpeed(baud)) return false;  // as the real port: the line stays
    speed_ = baud;
    return true;
}

void SimulatedBox::addNoise(const std::vector<std::uint8_t>& bytes) {
    const auto firstLater = std::find_if(pending_.begin(), pending_.end(),
                                         [this](const WireByte& a) { return a.atUs > nowUs_; });
    std::vector<WireByte> noise;
    for (const std::uint8_t b : bytes) noise.push_back({nowUs_, b});
    pending_.insert(firstLater, noise.begin(), noise.end());
}

void SimulatedBox::advanceMs(double ms) {
    nowUs_ += static_cast<std::int64_t>(ms * 1000);
}

}  // namespace sim
