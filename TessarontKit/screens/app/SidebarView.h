// SidebarView: the main window's left column: the mark and the product's name, one row per
// section (the Inbox row with the open count), and a card per computer at the bottom.
#pragma once

#include "TessarontKit/app/Observable.h"

#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace tessaront {

class SidebarModel;

class SidebarView : public QWidget {
public:
    static constexpr int width = 240;

    explicit SidebarView(std::shared_ptr<SidebarModel> model, QWidget* parent = nullptr);
    ~SidebarView() override;

private:
    void render();

    std::shared_ptr<SidebarModel> m_model;
    std::vector<Subscription> m_subscriptions;
    QVBoxLayout* m_rows = nullptr;
    QVBoxLayout* m_cards = nullptr;
};

}
