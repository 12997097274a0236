#pragma once
// Invoice, client and company records as the files hold them, and printed output read back as
// pages through the printer interpreter.
#include <cstdint>
#include <string>
#include <vector>

#include "escp/interpreter.h"
#include "escp/textgrid.h"
#include "formmodel/lebytes.h"

namespace records::testing {

inline void Put(std::string& record, size_t offset, const std::string& text) { record.replace(offset, text.size(), text); }
inline void PutDoubleAt(std::string& record, size_t offset, double value) {
    forms::PutDouble(reinterpret_cast<uint8_t*>(record.data() + offset), value);
}

struct InvoiceRecord {
    int16_t date = 4750;  // 01-01-1993
    std::string number = "1001", client = "C001", name = "Jane Q. Public", description = "1040 return";
    double amount = 1234.5, total = 1234.5;
    std::string terms = "Net 30 days";
    char mark = ' ', deletion = ' ';

    std::string bytes() const {
        std::string r(262, ' ');
        r[0] = deletion;
        forms::PutInt16(reinterpret_cast<uint8_t*>(r.data() + 1), date);
        Put(r, 3, number);
        Put(r, 7, client);
        Put(r, 11, name);
        Put(r, 38, description);
        PutDoubleAt(r, 62, 99.0);
        PutDoubleAt(r, 70, amount);
        r[78] = 'A';
        Put(r, 79, terms);
        PutDoubleAt(r, 114, total);
        Put(r, 122, "kept as it was");
        r[261] = mark;
        return r;
    }
};

inline std::string ClientRecord(const std::string& id, const std::string& street, const std::string& city,
                                const std::string& state, const std::string& zip, char deletion = ' ') {
    std::string r(215, ' ');
    r[0] = deletion;
    Put(r, 3, id);
    Put(r, 82, street);
    Put(r, 110, city);
    Put(r, 123, state);
    Put(r, 125, zip);
    return r;
}

inline std::string CompanyRecord(const std::string& name, const std::string& street, const std::string& city,
                                 const std::string& state, const std::string& zip) {
    std::string r(115, ' ');
    Put(r, 0, name);
    Put(r, 30, street);
    Put(r, 60, city);
    Put(r, 80, state);
    Put(r, 82, zip);
    return r;
}

// Each page's lines; with `marked`, bold runs between "<" and ">".
inline std::vector<std::vector<std::string>> Pages(const std::string& printed, bool marked = false) {
    std::vector<std::vector<std::string>> pages;
    for (const escp::Page& page : escp::Interpret(printed)) pages.push_back(marked ? escp::MarkedLines(page) : escp::TextLines(page));
    return pages;
}

// The first line of the page that holds the text, or "".
inline std::string LineWith(const std::vector<std::string>& page, const std::string& text) {
    for (const std::string& line : page)
        if (line.find(text) != std::string::npos) return line;
    return "";
}

// Line n (1-based) of a page, or "" past its end.
inline std::string LineOf(const std::vector<std::string>& page, size_t n) { return n <= page.size() ? page[n - 1] : ""; }

}  // namespace records::testing
