// sheetHeader: the title and the line below it at the top of every form sheet; both wrap.
#pragma once

#include <QWidget>

namespace tessaront {

QWidget* sheetHeader(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

}
