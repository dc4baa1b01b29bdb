// What a connection and its tools are called and say never widens the connections tab: a long
// description wraps in its row, a long tool or connection name is cut with an ellipsis and stays
// whole for assistive technology, so the tab needs no more width with them than without, and at
// that width every button and menu of the detail, the tools' painted ones too, lies inside it.
#include "TessarontScreens/connections/ConnectionsTab.h"
#include "TessarontKit/connections/RunnerCard.h"
#include "TessarontScreens/connections/ConnectorDetail.h"
#include "TessarontScreens/connections/GroupCard.h"
#include "TessarontScreens/controls/CardListView.h"
#include "tests/TessarontKit/connections/ConnectionSamples.h"
#include "tests/support/InlineWorkPool.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/OffscreenApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using test::connector;
using test::tool;

std::string repeated(const std::string& words, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += words;
    return text;
}

// A ready connection whose write group waits for a confirmation and whose tool has a mode of its
// own: every button and menu the detail can show.
Connector shop() {
    auto made = connector("c1", ConnectorKind::rest, "https://api.shop.test/openapi.json", ConnectorStatus::ready,
                          {tool("list_orders", ToolGroup::readOnly), tool("refund_order", ToolGroup::write, ToolState::new_)});
    made.name = "Shop";
    made.tools[0].description = "GET /v1/orders";
    made.tools[0].mode = ToolMode::alwaysAllow;
    made.tools[0].effectiveMode = ToolMode::alwaysAllow;
    made.tools[1].description = "POST /v1/orders/{id}/refunds";
    return made;
}

struct Shown {
    test::InlineWorkPool pool;
    test::ManualMainQueue queue;
    QWidget page;
    ConnectionsTab* tab = new ConnectionsTab(
        {}, {},
        {[this](const Connector& shown, ConnectorKeys* keys, ConnectorSignIn* signer) {
             return RunnerCardModel::make({queue, pool}, shown, keys, signer, {});
         },
         nullptr, nullptr},
        {}, &page);

    explicit Shown(const Connector& connection) {
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tab);
        tab->setProject(test::projectWith("p1", {connection}));
        page.show();
        QApplication::processEvents();
    }
    int leastWidth() const { return tab->minimumSizeHint().width(); }
};

TEST(ConnectionsTab, LongNamesAndDescriptionsNeverWidenTheTab) {
    test::offscreenApplication();
    Shown plain(shop());
    int least = plain.leastWidth();
    ASSERT_GT(least, 0);

    struct Case {
        const char* name;
        std::function<void(Connector&)> change;
    } cases[] = {
        {"a description of many words",
         [](Connector& c) { c.tools[1].description = repeated("Refunds the whole order to the card it was paid with. ", 40); }},
        {"a long tool name", [](Connector& c) { c.tools[1].name = repeated("refund_order_", 12); }},
        {"a long connection name", [](Connector& c) { c.name = repeated("Shop of the northern harbour ", 6); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto connection = shop();
        c.change(connection);
        Shown shown(connection);
        EXPECT_EQ(shown.leastWidth(), least);

        // At the least width, every control shows inside the tab and the words lie in their rows.
        shown.page.resize(least, shown.page.heightForWidth(least));
        QApplication::processEvents();
        QRect inside(QPoint(0, 0), shown.tab->size());
        for (auto* control : shown.tab->findChildren<QAbstractButton*>()) {
            if (!control->isVisibleTo(shown.tab))
                continue;
            QRect place(control->mapTo(shown.tab, QPoint(0, 0)), control->size());
            EXPECT_TRUE(inside.contains(place)) << control->accessibleName().toStdString() << " lies outside the tab";
        }
        for (auto* words : shown.tab->findChildren<QLabel*>()) {
            if (!words->isVisibleTo(shown.tab) || !words->wordWrap())
                continue;
            EXPECT_GE(words->height(), words->heightForWidth(words->width())) << words->text().left(40).toStdString();
        }
        // The tools' painted controls lie inside their list, and a tool's name stays whole for
        // assistive technology.
        for (auto group : {ToolGroup::readOnly, ToolGroup::write}) {
            auto* tools = shown.tab->detail()->group(group)->tools();
            for (int row = 0; row < tools->model()->rowCount(); ++row)
                for (const auto& [rect, control] : tools->controlsOf(row)) {
                    EXPECT_GE(rect.left(), 0) << control.name.toStdString();
                    EXPECT_LE(rect.right(), tools->viewport()->width()) << control.name.toStdString() << " lies outside the tab";
                }
        }
        auto* write = shown.tab->detail()->group(ToolGroup::write);
        auto row = write->row(connection.tools[1].name);
        ASSERT_TRUE(row);
        EXPECT_EQ(write->tools()->model()->index(*row, 0).data(Qt::AccessibleTextRole).toString().toStdString(),
                  connection.tools[1].name);
    }
}

}
}
