// qx-adapter-sim: the tests' adapter simulator as a program of its own, for trying the
// command-line tool by hand or from a script: it serves until the given time has passed or it is
// interrupted, and prints the ports it listens on first.

#include "AdapterSimulator.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

namespace
{

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

bool parseRevision(const std::string& text, uint8_t& major, uint8_t& minor)
{
    unsigned a = 0, b = 0;
    char dot = 0;
    if (std::sscanf(text.c_str(), "%u%c%u", &a, &dot, &b) != 3 || dot != '.' || a > 127 || b > 255)
        return false;
    major = static_cast<uint8_t>(a);
    minor = static_cast<uint8_t>(b);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qx::cip::sim::SimConfig c;
    std::string revision = "2.7";
    unsigned seconds = 600;
    bool noAssemblySize = false, noHeader = false;
    CLI::App app{"qx-adapter-sim: an EtherNet/IP adapter for tests (loopback or a test network namespace)"};
    app.add_option("--address", c.address, "the IPv4 address to bind")->capture_default_str();
    app.add_option("--port", c.port, "TCP and UDP encapsulation port (0: a free one)")->capture_default_str();
    app.add_option("--io-port", c.ioPort, "class 1 I/O port (0: a free one)")->capture_default_str();
    app.add_option("--broadcast-address", c.broadcastAddress,
                   "also answer ListIdentity sent to this directed broadcast address");
    app.add_option("--vendor", c.identity.vendorId, "vendor ID")->capture_default_str();
    app.add_option("--device-type", c.identity.deviceType, "device type")->capture_default_str();
    app.add_option("--product-code", c.identity.productCode, "product code")->capture_default_str();
    app.add_option("--revision", revision, "revision MAJ.MIN")->capture_default_str();
    app.add_option("--serial", c.identity.serialNumber, "serial number")->capture_default_str();
    app.add_option("--name", c.identity.productName, "product name")->capture_default_str();
    app.add_option("--input-instance", c.inputInstance, "T->O assembly")->capture_default_str();
    app.add_option("--input-size", c.inputSize, "T->O assembly size in bytes")->capture_default_str();
    app.add_option("--output-instance", c.outputInstance, "O->T assembly")->capture_default_str();
    app.add_option("--output-size", c.outputSize, "O->T assembly size in bytes")->capture_default_str();
    app.add_option("--config-instance", c.configInstance, "configuration assembly")->capture_default_str();
    app.add_option("--config-size", c.configSize, "configuration data bytes expected")->capture_default_str();
    app.add_flag("--no-assembly-size", noAssemblySize, "do not answer the assembly size attribute");
    app.add_flag("--no-output-header", noHeader, "O->T packets carry no run/idle header");
    bool shared = false;
    app.add_flag("--shared", shared, "any number of connections may share the consumed assembly");
    bool silent = false;
    app.add_flag("--silent", silent, "accept connections but send no T->O data");
    app.add_option("--size-refusal", c.sizeRefusalCode, "extended status of a size refusal: 0x0127 or 0x0109")
        ->capture_default_str();
    app.add_option("--seconds", seconds, "serve this long at most")->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    if (!parseRevision(revision, c.identity.majorRevision, c.identity.minorRevision)) {
        std::cerr << "qx-adapter-sim: --revision must read MAJ.MIN\n";
        return 2;
    }
    c.offersAssemblySize = !noAssemblySize;
    c.outputRunIdleHeader = !noHeader;
    c.exclusiveOwner = !shared;
    c.produces = !silent;
    try {
        qx::cip::sim::AdapterSimulator sim(c);
        std::cout << "qx-adapter-sim listening on " << c.address << " port " << sim.port() << " io-port "
                  << sim.ioPort() << std::endl;
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        for (unsigned tenths = 0; !g_stop && tenths < seconds * 10u; ++tenths)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } catch (const std::exception& e) {
        std::cerr << "qx-adapter-sim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
