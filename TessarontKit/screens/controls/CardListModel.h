// CardListModel: the rows of a long list of cards (the inbox, the Connections tab's tools) as a Qt
// item model, each row one value with an id. A new list is merged in by id: rows that stay are
// kept (moved when their place changed), gone rows are removed and new ones inserted, so the view
// keeps its current row, its selection and its scroll position through every reload. A row whose
// value changed is told as changed, which lays the list out again; one whose shape stayed (a card
// whose age moved on, or that is chosen or busy now) only wants its row painted again.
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
// technology and the measured heights are kept by.
inline constexpr int cardIdRole = Qt::UserRole + 1;
// The role under which it answers the row's shape (a qulonglong): rows of one shape have one
// height at one width.
inline constexpr int cardShapeRole = Qt::UserRole + 2;

// Card: a value with a std::string id and ==; with a std::size_t shape() that changes whenever
// anything that sets its height does, a change that keeps the shape only wants painting.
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
        if (role == cardShapeRole) {
            if constexpr (shaped)
                return QVariant::fromValue(qulonglong(shown->shape()));
            return {};
        }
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
    // id only the first is listed. Whether a row changed in what is painted only: the view's
    // rows want painting again, but no layout.
    bool setCards(std::vector<Card> next) {
        std::unordered_set<std::string> wanted;
        std::vector<Card> unique;
        unique.reserve(next.size());
        for (auto& each : next)
            if (wanted.insert(each.id).second)
                unique.push_back(std::move(each));
        removeGone(wanted);
        m_repaint = false;
        place(std::move(unique));
        return m_repaint;
    }

    // Changes what rows paint, never their shape (an age moving on), without telling the view;
    // change(card) says whether it changed the card. Whether any changed: the rows want painting.
    template <typename Change>
    bool repaintOnly(Change&& change) {
        bool changed = false;
        for (auto& card : m_cards)
            changed = change(card) || changed;
        return changed;
    }

private:
    static constexpr bool shaped = requires(const Card& card) { card.shape(); };
    static bool sameShape(const Card& a, const Card& b) {
        if constexpr (shaped)
            return a.shape() == b.shape();
        return false;
    }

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
                auto& kept = m_cards[std::size_t(i)];
                if (kept == wanted) {
                    flushChanged(i);
                } else if (sameShape(kept, wanted)) {
                    kept = std::move(wanted);
                    m_repaint = true;
                    flushChanged(i);
                } else {
                    kept = std::move(wanted);
                    if (changedFrom < 0)
                        changedFrom = i;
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
                auto& kept = m_cards[std::size_t(i)];
                if (!(kept == wanted)) {
                    bool paintOnly = sameShape(kept, wanted);
                    kept = std::move(wanted);
                    if (paintOnly)
                        m_repaint = true;
                    else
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
    bool m_repaint = false; // a row changed in what is painted only, in the change under way
};

}
