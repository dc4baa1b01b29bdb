// ScreenHarness: the model harness of a widget test. Its settle() also lets Qt deliver what the
// models' changes posted to the widgets, and runs the work the widgets start in turn.
#pragma once

#include "tests/support/ModelHarness.h"

#include <QApplication>

namespace tessaront::test {

class ScreenHarness : public ModelHarness {
public:
    // Rounds of Qt's events and the models' work, until a round runs no work (at most 20).
    void settle() {
        for (int round = 0; round < 20; ++round) {
            QApplication::processEvents();
            if (pool.runAll() + queue.drain() == 0)
                return;
        }
    }
};

}
