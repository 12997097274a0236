#pragma once
// The rows of a list report: the records of one file that the report takes, each kept as the
// stored bytes of the fields it lists (texts without their trailing blanks), one after the other
// in blocks. Sorting moves keys, not rows; a row becomes cells only when it is shown or written.
// Totals and group headings are rows made apart and placed among the kept ones.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reports/formdata.h"
#include "reports/report.h"

namespace reports {

// A part of the key a list is ordered by: a column's field.
struct KeyPart {
    size_t column = 0;
    // A text is compared as its bytes trimmed of blanks and NULs; a date by its day, a blank one
    // as `blankDay`.
    bool day = false;
    int blankDay = 0;

    static KeyPart Text(size_t column) { return {column}; }
    static KeyPart Day(size_t column, int blankDay) { return {column, true, blankDay}; }
};

class ListRows : public Rows {
public:
    ListRows(std::string_view form, std::string_view fileName);
    FormData& data() { return data_; }

    // A kept row: the bytes of each column's field.
    class Kept {
    public:
        std::string_view bytes(size_t column) const;

    private:
        friend class ListRows;
        const ListRows* list_ = nullptr;
        std::vector<std::string_view> fields_;  // each kept field's bytes
        size_t slot_ = 0;
    };
    // A column of the field's value; returns its number.
    size_t column(int field);
    // A column made by the lookup from the other columns of the kept row (a code's text from a
    // table, a sum by the row's key).
    using Lookup = std::function<Cell(const Kept& row)>;
    size_t column(Lookup lookup);
    // A column that shows j + 1 in row j of a record (see repeat).
    size_t rowNumberColumn();
    // A record gives `perRecord` rows (the rate slots of an employee): in row j of a record the
    // stepped columns take the field `j * fieldStep` fields after their own. Rows after a
    // record's first continue its group.
    void repeat(int perRecord, int fieldStep, const std::vector<size_t>& stepped);
    // A kept row continues the group of the row before when that is a kept row with the same
    // text in the column.
    void groupBy(size_t column) { groupColumn_ = column; }

    // Reads the file: every live record that `take` accepts is kept, then the rows are put in
    // the order of the key, the file's order where keys are equal.
    void read(const std::vector<KeyPart>& key, const std::function<bool()>& take);

    // For placing totals and headings after reading: the kept rows in order, and kept row n.
    size_t keptRows() const { return entries_.size() * static_cast<size_t>(perRecord_); }
    const Kept& kept(size_t n) const;
    void keptCells(size_t n, std::vector<Cell>& out) const;

    // A made row (a total, a group's heading), shown before kept row `before` (keptRows() for the
    // end); made rows come in the order of `before`. Its texts are copied.
    void add(size_t before, bool total, const std::vector<Cell>& cells);

    size_t size() const override { return keptRows() + made_.size(); }
    bool total(size_t row) const override;
    bool continues(size_t row) const override;
    void cells(size_t row, std::vector<Cell>& out) const override;

private:
    struct Source {
        std::vector<size_t> kept;  // for row j of a record: its field's place among the kept ones
        Lookup lookup;
        bool rowNumber = false;
    };
    struct KeptField {
        int field;
        size_t offset, size;  // in a record
        bool text;            // kept without its trailing blanks, after its length
        size_t lengthBytes;   // of a text: 1, or 2 for one longer than 255 bytes
    };
    // The first bytes of each row's key, kept beside it so that sorting compares them without
    // looking at the rows: names share their first words often, and a row looked at again in
    // sorted order is a trip to memory.
    static constexpr size_t kKeyWords = 6;
    static constexpr size_t kKeyBytes = 4 * kKeyWords;
    // Kept rows in order: the first bytes of the key, and where the row lies (its block in the
    // high bits, its offset in the low ones).
    struct Entry {
        std::array<uint32_t, kKeyWords> key;
        uint32_t at;
        bool operator<(const Entry& other) const;  // by key, then in the order of reading
    };
    struct Made {
        size_t row;  // its number among all rows
        bool total;
        std::vector<Cell> cells;
    };
    size_t keep(int field);
    // The fields of the key first in each record, so that sorting reads no further.
    void keyFieldsFirst(const std::vector<KeyPart>& key);
    void keepRecord();
    // The entry's key bytes from `from` on.
    void takeKey(Entry& entry, size_t from) const;
    void sort();
    static void SortByKey(Entry* first, Entry* end, int byte);
    const char* record(uint32_t at) const;
    // Reads the rows of entries [first, end) into the cache.
    void fetch(size_t first, size_t end) const;
    // The bytes of the first `fields` kept fields of the record at `at`.
    void locate(uint32_t at, size_t slot, Kept& row, size_t fields = SIZE_MAX) const;
    const Kept& kept(size_t n, Kept& row) const;
    // The key as bytes that sort as it does, at least `length` of them where it has as many.
    void keyImage(const Kept& row, const std::vector<KeyPart>& key, size_t length, std::string& image) const;
    // The made row at `row`, or nothing; `kept` is then the kept row's number.
    const Made* madeAt(size_t row, size_t& kept) const;

    FormData data_;
    std::vector<Source> sources_;
    std::vector<KeptField> keptFields_;
    std::vector<std::string_view> held_;  // the record's kept fields, while it is kept
    size_t keyFields_ = 0;  // the first kept fields, the key's
    std::vector<KeyPart> key_;
    int perRecord_ = 1;
    std::vector<std::string> rowNumbers_;
    size_t groupColumn_ = SIZE_MAX;
    // The kept records, in blocks so that growing never copies them.
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t used_ = 0;  // of the last block
    std::vector<Entry> entries_;
    std::vector<Made> made_;
    std::deque<std::string> madeTexts_;
    mutable Kept row_, before_;
    mutable std::vector<std::string> scratch_;
    mutable std::string image_;
    mutable char touched_ = 0;  // what fetch read, kept so that its loads stay
};

}  // namespace reports
