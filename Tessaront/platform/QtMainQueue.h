// QtMainQueue: the MainQueue of the application, posting to the Qt event loop of the GUI thread.
#pragma once

#include "TessarontKit/frame/MainQueue.h"

#include <QObject>

namespace tessaront {

class QtMainQueue final : public MainQueue {
public:
    // Tasks run on context's thread (the GUI thread) while context lives.
    explicit QtMainQueue(QObject* context) : m_context(context) {}

    void post(Task task) override;
    PostHandle postAfter(std::chrono::milliseconds delay, Task task) override;

private:
    QObject* m_context;
};

}
