// A simulated interface on a pseudo-terminal, linked as COM1 in a folder of its own that is
// the working directory while it serves (the port looks for COM1 there). Linux only.
#pragma once

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "sim/ptyserver.h"

class ServedPty {
public:
    // The arguments are the server's: a car, and the box's or the adapter's options.
    template <typename... Args>
    explicit ServedPty(Args&&... args)
        : server_(std::forward<Args>(args)...), previous_(std::filesystem::current_path()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "eobd-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        if (!server_.open() || !server_.linkAs(dir_.string(), 1))
            throw std::runtime_error(server_.error());
        std::filesystem::current_path(dir_);
        thread_ = std::thread([this] { server_.serve([this] { return !stop_.load(); }); });
    }
    ~ServedPty() {
        stop_ = true;
        thread_.join();
        std::filesystem::current_path(previous_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ServedPty(const ServedPty&) = delete;
    ServedPty& operator=(const ServedPty&) = delete;

private:
    sim::PtyServer server_;
    std::filesystem::path previous_;
    std::filesystem::path dir_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};
