#include "Tessaront/platform/QtMainQueue.h"

#include <QMetaObject>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace tessaront {

namespace {

// A task's failure must not cross the event loop; it is a bug, written where it can be seen.
void runGuarded(const MainQueue::Task& task) {
    try {
        task();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "tessaront: a task on the GUI thread failed: %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "tessaront: a task on the GUI thread failed\n");
    }
}

}

void QtMainQueue::post(Task task) {
    QMetaObject::invokeMethod(m_context, [task = std::move(task)] { runGuarded(task); }, Qt::QueuedConnection);
}

PostHandle QtMainQueue::postAfter(std::chrono::milliseconds delay, Task task) {
    PostHandle handle(std::make_shared<std::atomic<bool>>(false));
    auto* context = m_context;
    // The timer is made on the GUI thread, whichever thread asked.
    post([context, delay, handle, task = std::move(task)] {
        QTimer::singleShot(delay, context, [handle, task] {
            if (!handle.cancelled())
                runGuarded(task);
        });
    });
    return handle;
}

}
