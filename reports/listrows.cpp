#include "reports/listrows.h"

#include <algorithm>
#include <cstring>

#include "formmodel/recordslot.h"

namespace reports {
namespace {

constexpr size_t kBlockShift = 20;  // 1 MiB blocks
constexpr size_t kBlockBytes = size_t{1} << kBlockShift;
constexpr size_t kMaxBlocks = size_t{1} << (32 - kBlockShift);
// Days as keys: every day number and blank value made positive, so that its bytes sort as it.
constexpr int kDayBias = 100000;
// Rows in sorted order lie anywhere in memory. Loads of several rows, independent of each other,
// make their trips to memory at once (prefetch instructions do little on the machines we run
// on): each time this many rows are done, the next this many are read ahead.
constexpr size_t kFetchAhead = 16;
// The bytes of a row that fetch brings in, the cache lines of its first ones: most rows end there.
constexpr size_t kFetchReach = 64;

}  // namespace

ListRows::ListRows(std::string_view form, std::string_view fileName) : data_(form, fileName) {}

std::string_view ListRows::Kept::bytes(size_t column) const {
    const Source& source = list_->sources_.at(column);
    return source.kept.empty() ? std::string_view() : fields_[source.kept[slot_]];
}

size_t ListRows::keep(int field) {
    for (size_t k = 0; k < keptFields_.size(); ++k)
        if (keptFields_[k].field == field) return k;
    const FieldPlace& place = data_.place(field);
    const bool text = !forms::IsNumberType(place.type) && !forms::IsDateType(place.type);
    keptFields_.push_back({field, place.offset, place.size, text, place.size > 255 ? size_t{2} : size_t{1}});
    return keptFields_.size() - 1;
}

size_t ListRows::column(int field) {
    sources_.push_back(Source{{keep(field)}, {}});
    return sources_.size() - 1;
}

size_t ListRows::column(Lookup lookup) {
    sources_.push_back(Source{{}, std::move(lookup)});
    return sources_.size() - 1;
}

size_t ListRows::rowNumberColumn() {
    sources_.push_back(Source{{}, {}, true});
    return sources_.size() - 1;
}

void ListRows::repeat(int perRecord, int fieldStep, const std::vector<size_t>& stepped) {
    perRecord_ = perRecord;
    for (const size_t c : stepped) {
        Source& source = sources_.at(c);
        const int field = keptFields_[source.kept.front()].field;
        source.kept.clear();
        for (int j = 0; j < perRecord; ++j) source.kept.push_back(keep(field + j * fieldStep));
    }
    for (Source& source : sources_)
        if (!source.kept.empty()) source.kept.resize(static_cast<size_t>(perRecord), source.kept.front());
    for (int j = 1; j <= perRecord; ++j) rowNumbers_.push_back(std::to_string(j));
}

void ListRows::keyFieldsFirst(const std::vector<KeyPart>& key) {
    std::vector<size_t> order;  // old places in their new order
    for (const KeyPart& part : key) {
        const size_t k = sources_.at(part.column).kept.front();
        if (std::find(order.begin(), order.end(), k) == order.end()) order.push_back(k);
    }
    keyFields_ = order.size();
    for (size_t k = 0; k < keptFields_.size(); ++k)
        if (std::find(order.begin(), order.end(), k) == order.end()) order.push_back(k);
    std::vector<size_t> moved(order.size());
    std::vector<KeptField> fields;
    for (size_t k = 0; k < order.size(); ++k) {
        moved[order[k]] = k;
        fields.push_back(keptFields_[order[k]]);
    }
    keptFields_ = std::move(fields);
    for (Source& source : sources_)
        for (size_t& k : source.kept) k = moved[k];
}

void ListRows::read(const std::vector<KeyPart>& key, const std::function<bool()>& take) {
    row_.list_ = before_.list_ = this;
    keyFieldsFirst(key);
    key_ = key;
    data_.visit([&] {
        if (!data_.deleted() && take()) keepRecord();
    });
    sort();
}

void ListRows::keepRecord() {
    const std::string_view record = data_.current();
    // A field that the record does not hold to its end keeps blanks for the rest.
    held_.resize(keptFields_.size());
    size_t size = 0;
    for (size_t k = 0; k < keptFields_.size(); ++k) {
        const KeptField& kept = keptFields_[k];
        const std::string_view held = kept.offset < record.size() ? record.substr(kept.offset, kept.size) : std::string_view();
        held_[k] = kept.text ? datafiles::WithoutTrailingBlanks(held) : held;
        size += kept.text ? kept.lengthBytes + held_[k].size() : kept.size;
    }
    if (blocks_.empty() || used_ + size > kBlockBytes) {
        if (blocks_.size() == kMaxBlocks) throw ReportError("the report is too large to be made");
        // With room after the last row for what fetch reads of it.
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes + kFetchReach));
        used_ = 0;
    }
    // As many entries as the file has records, once: room a report does not fill costs nothing.
    if (entries_.capacity() == 0) entries_.reserve(static_cast<size_t>(data_.recordsInFile()));
    entries_.push_back({{}, static_cast<uint32_t>((blocks_.size() - 1) << kBlockShift | used_)});
    char* at = blocks_.back().get() + used_;
    used_ += size;
    for (size_t k = 0; k < keptFields_.size(); ++k) {
        const KeptField& kept = keptFields_[k];
        const std::string_view held = held_[k];
        if (kept.text) {
            for (size_t b = 0; b < kept.lengthBytes; ++b) *at++ = static_cast<char>(held.size() >> (8 * b));
        } else {
            std::memset(at + held.size(), ' ', kept.size - held.size());
        }
        std::memcpy(at, held.data(), held.size());
        at += kept.text ? held.size() : kept.size;
    }
    // fetch reads this far into a row, which may pass its end.
    std::memset(at, 0, kFetchReach);
    // Its first key bytes while the row is at hand.
    if (!key_.empty()) takeKey(entries_.back(), 0);
}

const char* ListRows::record(uint32_t at) const {
    return blocks_[at >> kBlockShift].get() + (at & (kBlockBytes - 1));
}

void ListRows::locate(uint32_t at, size_t slot, Kept& row, size_t fields) const {
    const char* p = record(at);
    row.fields_.resize(keptFields_.size());
    row.slot_ = slot;
    for (size_t k = 0; k < keptFields_.size() && k < fields; ++k) {
        const KeptField& kept = keptFields_[k];
        size_t size = kept.size;
        if (kept.text) {
            size = static_cast<uint8_t>(*p++);
            if (kept.lengthBytes == 2) size |= static_cast<size_t>(static_cast<uint8_t>(*p++)) << 8;
        }
        row.fields_[k] = {p, size};
        p += size;
    }
}

void ListRows::keyImage(const Kept& row, const std::vector<KeyPart>& key, size_t length, std::string& image) const {
    image.clear();
    for (const KeyPart& part : key) {
        if (image.size() >= length) return;
        const KeptField& kept = keptFields_[sources_[part.column].kept.front()];
        const FieldPlace& place = data_.place(kept.field);
        const std::string_view bytes = row.bytes(part.column);
        if (part.day) {
            std::optional<double> day;
            if (place.size == place.stored && bytes.size() == place.stored)
                day = forms::DecodeNumber(place.type, reinterpret_cast<const uint8_t*>(bytes.data()));
            const auto biased = static_cast<uint32_t>(static_cast<int>(day.value_or(part.blankDay)) + kDayBias);
            for (int shift = 24; shift >= 0; shift -= 8) image += static_cast<char>(biased >> shift);
        } else {
            const std::string_view text = TrimmedField(bytes);
            image += text;
            image.append(kept.size - text.size(), '\0');
        }
    }
}

bool ListRows::Entry::operator<(const Entry& other) const {
    for (size_t w = 0; w < kKeyWords; ++w)
        if (key[w] != other.key[w]) return key[w] < other.key[w];
    return at < other.at;
}

// By the key's bytes, from the first: each byte's values put in place by counting them (a
// radix sort), since keys share their first bytes too often for comparisons to be quick; the
// order of reading decides among equal keys, and small runs are merely compared.
void ListRows::SortByKey(Entry* first, Entry* end, int byte) {
    constexpr long kCompared = 64;
    if (end - first <= kCompared || byte == static_cast<int>(kKeyBytes)) {
        std::sort(first, end);
        return;
    }
    const auto digit = [byte](const Entry& e) { return (e.key[static_cast<size_t>(byte) / 4] >> (24 - 8 * (byte % 4))) & 0xFF; };
    size_t head[256] = {}, tail[256];
    size_t low = 255, high = 0;  // the values this byte takes, letters or digits mostly
    for (const Entry* e = first; e != end; ++e) {
        const size_t d = digit(*e);
        ++head[d];
        low = std::min(low, d);
        high = std::max(high, d);
    }
    // Keys that share this byte, as names share their first words, need no moving.
    if (low == high) return SortByKey(first, end, byte + 1);
    for (size_t b = low, start = 0; b <= high; ++b) {
        start += head[b];
        tail[b] = start;
        head[b] = start - head[b];
    }
    for (size_t b = low; b <= high; ++b)
        while (head[b] < tail[b]) {
            Entry e = first[head[b]];
            for (size_t d = digit(e); d != b; d = digit(e)) std::swap(e, first[head[d]++]);
            first[head[b]++] = e;
        }
    for (size_t b = low, start = 0; b <= high; start = tail[b++])
        if (tail[b] - start > 1) SortByKey(first + start, first + tail[b], byte + 1);
}

void ListRows::takeKey(Entry& entry, size_t from) const {
    locate(entry.at, 0, row_, keyFields_);
    keyImage(row_, key_, from + kKeyBytes, image_);
    image_.resize(std::max(image_.size(), from + kKeyBytes), '\0');
    for (size_t w = 0; w < kKeyWords; ++w) {
        uint32_t word = 0;
        for (size_t i = from + 4 * w; i < from + 4 * w + 4; ++i) word = word << 8 | static_cast<uint8_t>(image_[i]);
        entry.key[w] = word;
    }
}

void ListRows::sort() {
    if (key_.empty()) return;
    // By the first bytes of the keys, kept in the entries; then each run of equal first bytes by
    // the bytes after them, and so on to the keys' ends, so that a row is looked at once for
    // each such step rather than at every comparison. The order of reading decides the rest.
    size_t keyLength = 0;
    for (const KeyPart& part : key_) keyLength += part.day ? 4 : keptFields_[sources_[part.column].kept.front()].size;
    const auto equalKey = [](const Entry& a, const Entry& b) { return a.key == b.key; };
    SortByKey(entries_.data(), entries_.data() + entries_.size(), 0);
    struct Run {
        size_t first, end, from;
    };
    std::vector<Run> runs = {{0, entries_.size(), 0}};
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        for (size_t first = run.first; first < run.end;) {
            size_t end = first + 1;
            while (end < run.end && equalKey(entries_[first], entries_[end])) ++end;
            const size_t from = run.from + kKeyBytes;
            if (end - first > 1 && from < keyLength) {
                for (size_t k = first; k < end; ++k) {
                    if ((k - first) % kFetchAhead == 0) fetch(k + kFetchAhead, std::min(end, k + 2 * kFetchAhead));
                    takeKey(entries_[k], from);
                }
                SortByKey(entries_.data() + first, entries_.data() + end, 0);
                runs.push_back({first, end, from});
            }
            first = end;
        }
    }
}

const ListRows::Kept& ListRows::kept(size_t n) const { return kept(n, row_); }

const ListRows::Kept& ListRows::kept(size_t n, Kept& row) const {
    locate(entries_[n / static_cast<size_t>(perRecord_)].at, n % static_cast<size_t>(perRecord_), row);
    return row;
}

void ListRows::add(size_t before, bool total, const std::vector<Cell>& cells) {
    Made made{before + made_.size(), total, cells};
    for (Cell& cell : made.cells)
        if (!cell.text.empty()) cell.text = madeTexts_.emplace_back(cell.text);
    made_.push_back(std::move(made));
}

const ListRows::Made* ListRows::madeAt(size_t row, size_t& kept) const {
    const auto at = std::lower_bound(made_.begin(), made_.end(), row, [](const Made& m, size_t r) { return m.row < r; });
    if (at != made_.end() && at->row == row) return &*at;
    kept = row - static_cast<size_t>(at - made_.begin());
    return nullptr;
}

bool ListRows::total(size_t row) const {
    size_t kept = 0;
    const Made* made = madeAt(row, kept);
    return made && made->total;
}

bool ListRows::continues(size_t row) const {
    size_t n = 0, before = 0;
    if (madeAt(row, n)) return false;
    if (n % static_cast<size_t>(perRecord_) != 0) return true;
    if (groupColumn_ == SIZE_MAX || row == 0 || madeAt(row - 1, before)) return false;
    return TrimmedField(kept(n, row_).bytes(groupColumn_)) == TrimmedField(kept(before, before_).bytes(groupColumn_));
}

void ListRows::cells(size_t row, std::vector<Cell>& out) const {
    size_t kept = 0;
    if (const Made* made = madeAt(row, kept)) {
        out = made->cells;
        return;
    }
    keptCells(kept, out);
}

void ListRows::fetch(size_t first, size_t end) const {
    char touched = 0;
    for (size_t e = first; e < std::min(end, entries_.size()); ++e) {
        const char* row = record(entries_[e].at);
        touched ^= row[0] ^ row[kFetchReach - 1];
    }
    touched_ = touched;
}

void ListRows::keptCells(size_t n, std::vector<Cell>& out) const {
    // Rows are mostly asked for one after the other.
    const size_t entry = n / static_cast<size_t>(perRecord_);
    if (n % (kFetchAhead * static_cast<size_t>(perRecord_)) == 0) fetch(entry + kFetchAhead, entry + 2 * kFetchAhead);
    const Kept& row = kept(n);
    out.resize(sources_.size());
    scratch_.resize(sources_.size());
    for (size_t c = 0; c < sources_.size(); ++c) {
        const Source& source = sources_[c];
        if (source.rowNumber) {
            out[c] = Cell::Count(row.slot_ + 1, rowNumbers_[row.slot_]);
        } else if (source.lookup) {
            out[c] = source.lookup(row);
        } else {
            const int field = keptFields_[source.kept[row.slot_]].field;
            out[c] = FieldCell(data_.def(field), data_.place(field), row.bytes(c), scratch_[c]);
        }
    }
}

}  // namespace reports
