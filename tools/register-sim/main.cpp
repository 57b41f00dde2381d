/*
 * Starts the simulator: it handles --help, parses options (exit 2 with the usage), prepares and
 * binds the register (exit 1 on failure), prints the port and serves until the process ends.
 */
#include "RegisterSim.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The program name is dropped, as parse expects.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // The check scans every argument, so --help given as another option's value also prints the
    // usage.
    if (arguments.contains(QLatin1String("--help"))) {
        std::fputs(SimOptions::usage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    SimOptions options;
    QString error;
    if (!options.parse(arguments, &error)) {
        std::fprintf(stderr, "orneta-register-sim: %s\n\n%s", error.toLocal8Bit().constData(),
                     SimOptions::usage().toLocal8Bit().constData());
        return 2;
    }
    RegisterSim sim(options);
    if (!sim.prepare(&error)) {
        std::fprintf(stderr, "orneta-register-sim: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    const int port = sim.bind();
    if (port <= 0) {
        // options.port is printed, which is 0 when a free port was requested.
        std::fprintf(stderr, "orneta-register-sim: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    // Launchers wait for this first line to learn the port.
    std::printf("listening on 127.0.0.1:%d\n", port);
    // Flushing makes the port line reach a pipe before run blocks.
    std::fflush(stdout);
    sim.run();
    return 0;
}
