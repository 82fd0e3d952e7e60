// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace ports {

// Starts an outside program as a normal visible program and does not wait for it.
class Launcher {
public:
    virtual ~Launcher() = default;
    // False when the program could not be started.
    virtual bool startDetached(const QString& program) = 0;
};

class ProcessLauncher : public Launcher {
public:
    bool startDetached(const QString& program) override;
};

} // namespace ports
