#include "report/cards_book.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <memory>
#include <utility>

#include "calc/formula_json.h"
#include "calc/json_access.h"
#include "report/card.h"
#include "report/document_parts.h"

namespace report {

namespace docx = formats::docx;

namespace {

constexpr std::array<const char*, 7> kLevels = {"省", "市", "县", "乡", "村", "屯", "地块"};
constexpr std::size_t kVillageLevels = 5;  // 省 to 村: the cards of one village go together

// The footer of a card sits where the A5 page would have it: its line
// ends `footer` above the sheet's lower edge.
constexpr int kFooterLine = 240;

bool same_village(const PlaceLevels& a, const PlaceLevels& b) {
    return std::equal(a.begin(), a.begin() + kVillageLevels, b.begin());
}

// The card's footer, put at the foot of its column.
docx::Paragraph footer_frame(docx::Paragraph footer, const docx::Page& page, int column) {
    footer.frame = docx::Frame{page.side + column * (page.column_width() + page.column_space),
                               page.height - page.footer - kFooterLine, page.column_width()};
    return footer;
}

}  // namespace

PlaceLevels place_levels(const calc::Json& record) {
    PlaceLevels out;
    for (std::size_t i = 0; i < kLevels.size(); ++i)
        if (const calc::Json* value = calc::member(record, kLevels[i]))
            out[i] = calc::field_text(*value);
    return out;
}

PlaceLevels input_place(const calc::Json& object) {
    const calc::Json* soil = calc::member(object, "soil");
    return soil ? place_levels(*soil) : PlaceLevels{};
}

void order_by_place(std::vector<BookEntry>& entries) {
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    collator.setNumericMode(true);
    struct Keyed {
        std::vector<QCollatorSortKey> keys;
        BookEntry entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries.size());
    for (BookEntry& e : entries) {
        Keyed k{{}, std::move(e)};
        for (const std::string& level : k.entry.place)
            k.keys.push_back(collator.sortKey(QString::fromStdString(level)));
        keyed.push_back(std::move(k));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        for (std::size_t i = 0; i < a.keys.size(); ++i) {
            const int c = a.keys[i].compare(b.keys[i]);
            if (c != 0) return c < 0;
        }
        return false;
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) entries[i] = std::move(keyed[i].entry);
}

docx::Document cards_book(std::vector<BookEntry> entries,
                          const std::function<docx::Document(std::size_t)>& card_of,
                          const std::string& title, const ReportStamp& stamp) {
    order_by_place(entries);
    docx::Document book;
    book.page = docx::kA4TwoA5;
    book.title = title;
    book.creator = stamp.app_name;
    // One card at a time as the package is written: a book of thousands of
    // cards is never held whole.
    struct Making {
        std::vector<BookEntry> entries;
        std::function<docx::Document(std::size_t)> card_of;
        docx::Page page;
        std::size_t next = 0;
        int column = 0;
    };
    auto making = std::make_shared<Making>(Making{std::move(entries), card_of, book.page});
    book.more_body = [making](std::vector<docx::Block>& blocks) {
        Making& m = *making;
        if (m.next == m.entries.size()) return false;
        const std::size_t i = m.next++;
        // The next column of the sheet, or a new sheet after its right
        // half and for every new village.
        docx::Break start = docx::Break::none;
        if (i > 0) {
            const bool new_sheet =
                m.column == 1 || !same_village(m.entries[i - 1].place, m.entries[i].place);
            start = new_sheet ? docx::Break::page : docx::Break::column;
            m.column = new_sheet ? 0 : 1;
        }
        docx::Document card = m.card_of(m.entries[i].index);
        if (card.body.empty() || !std::holds_alternative<docx::Paragraph>(card.body.front()))
            card.body.insert(card.body.begin(), docx::Paragraph{});
        std::get<docx::Paragraph>(card.body.front()).break_before = start;
        // The footer just after the first paragraph, so that it stays on
        // the card's sheet whatever the card holds.
        std::size_t at = 1;
        for (docx::Paragraph& footer : card.footer)
            card.body.insert(card.body.begin() + static_cast<std::ptrdiff_t>(at++),
                             footer_frame(std::move(footer), m.page, m.column));
        for (docx::Block& block : card.body) blocks.push_back(std::move(block));
        return m.next < m.entries.size();
    };
    return book;
}

void BatchCards::add(const calc::Json& object, const calc::FormulaOutcome& outcome) {
    if (outcome.stopped()) return;
    entries_.push_back({input_place(object), cards_.size()});
    cards_.push_back(calc::farmer_card(outcome.result()));
}

std::string BatchCards::write(const std::filesystem::path& file, const ReportStamp& stamp) const {
    if (cards_.empty()) return kNoCards;
    const docx::Document book = cards_book(
        entries_, [&](std::size_t index) { return card_document(cards_[index], stamp); },
        cards_.front().作物 + "施肥明白卡汇总", stamp);
    return write_document(file, book);
}

}  // namespace report
