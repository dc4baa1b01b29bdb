// CardListModel: the rows of a long list of cards (the inbox, the journal) as a Qt item model,
// each row one value with an id. A new list is merged in by id: rows that stay are kept (moved
// when their place changed, told as changed when their value did), gone rows are removed and new
// ones inserted, so the view keeps its current row, its selection and its scroll position
// through every reload.
#pragma once

#include <QAbstractListModel>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tessaront {

// The role under which a row's model answers the row's id (a QString), which assistive
// technology keeps its objects by.
inline constexpr int cardIdRole = Qt::UserRole + 1;

// Card: a value with a std::string id and ==.
template <typename Card>
class CardListModel : public QAbstractListModel {
public:
    // What the model answers for a role of a card (its accessible text and description).
    using Describe = std::function<QVariant(const Card& card, int role)>;

    explicit CardListModel(Describe describe, QObject* parent = nullptr)
        : QAbstractListModel(parent), m_describe(std::move(describe)) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_cards.size()); }

    QVariant data(const QModelIndex& index, int role) const override {
        const Card* shown = card(index);
        if (!shown)
            return {};
        if (role == cardIdRole)
            return QString::fromStdString(shown->id);
        return m_describe ? m_describe(*shown, role) : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
    }

    const std::vector<Card>& cards() const { return m_cards; }
    const Card* card(const QModelIndex& index) const {
        if (!index.isValid() || index.model() != this || index.row() >= int(m_cards.size()))
            return nullptr;
        return &m_cards[std::size_t(index.row())];
    }
    // The row of the card with that id.
    std::optional<int> row(std::string_view id) const {
        for (std::size_t i = 0; i < m_cards.size(); ++i)
            if (m_cards[i].id == id)
                return int(i);
        return std::nullopt;
    }

    // Makes the rows next, in its order, keeping every row whose id stays. Of two cards with one
    // id only the first is listed.
    void setCards(std::vector<Card> next) {
        std::unordered_set<std::string> wanted;
        std::vector<Card> unique;
        unique.reserve(next.size());
        for (auto& each : next)
            if (wanted.insert(each.id).second)
                unique.push_back(std::move(each));
        removeGone(wanted);
        place(std::move(unique));
    }

private:
    void removeGone(const std::unordered_set<std::string>& wanted) {
        int i = int(m_cards.size()) - 1;
        while (i >= 0) {
            if (wanted.contains(m_cards[std::size_t(i)].id)) {
                --i;
                continue;
            }
            int last = i;
            while (i - 1 >= 0 && !wanted.contains(m_cards[std::size_t(i - 1)].id))
                --i;
            beginRemoveRows({}, i, last);
            m_cards.erase(m_cards.begin() + i, m_cards.begin() + last + 1);
            endRemoveRows();
            --i;
        }
    }

    void place(std::vector<Card> next) {
        std::unordered_set<std::string> present;
        for (const auto& each : m_cards)
            present.insert(each.id);
        int changedFrom = -1;
        auto flushChanged = [&](int end) {
            if (changedFrom >= 0)
                dataChanged(index(changedFrom), index(end - 1));
            changedFrom = -1;
        };
        int count = int(next.size());
        for (int i = 0; i < count; ++i) {
            auto& wanted = next[std::size_t(i)];
            if (i < int(m_cards.size()) && m_cards[std::size_t(i)].id == wanted.id) {
                if (!(m_cards[std::size_t(i)] == wanted)) {
                    m_cards[std::size_t(i)] = std::move(wanted);
                    if (changedFrom < 0)
                        changedFrom = i;
                } else {
                    flushChanged(i);
                }
                continue;
            }
            flushChanged(i);
            if (present.contains(wanted.id)) {
                int from = i + 1;
                while (m_cards[std::size_t(from)].id != wanted.id)
                    ++from;
                beginMoveRows({}, from, from, {}, i);
                auto moved = std::move(m_cards[std::size_t(from)]);
                m_cards.erase(m_cards.begin() + from);
                m_cards.insert(m_cards.begin() + i, std::move(moved));
                endMoveRows();
                if (!(m_cards[std::size_t(i)] == wanted)) {
                    m_cards[std::size_t(i)] = std::move(wanted);
                    dataChanged(index(i), index(i));
                }
                continue;
            }
            int end = i;
            while (end < count && !present.contains(next[std::size_t(end)].id))
                ++end;
            beginInsertRows({}, i, end - 1);
            m_cards.insert(m_cards.begin() + i, std::make_move_iterator(next.begin() + i),
                           std::make_move_iterator(next.begin() + end));
            endInsertRows();
            i = end - 1;
        }
        flushChanged(count);
    }

    Describe m_describe;
    std::vector<Card> m_cards;
};

}
