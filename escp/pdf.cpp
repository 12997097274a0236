/*
 * Draws the pages with cairo into a PDF held in memory. RenderPdf sizes the surface for each page
 * and has DrawLine place every line, split into runs of one weight whose font SelectFont scales to
 * the column width; Append gathers the bytes that cairo writes. The caller's string gets the
 * document only once the surface has finished without error.
 */
#include "escp/pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <memory>

#include "escp/cp437.h"

namespace escp {
namespace {

constexpr double kPointsPerInch = 72;
constexpr double kPageWidth = 8.5 * kPointsPerInch;
constexpr double kCharacterWidth = kPointsPerInch / 10;
constexpr double kLineHeight = kPointsPerInch / 6;
// The 80 columns centred across the page.
constexpr double kLeftMargin = (kPageWidth - kColumns * kCharacterWidth) / 2;
constexpr const char* kFont = "DejaVu Sans Mono";

// closure is the string named when the surface was created; it has to live as long as the surface.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

void SelectFont(cairo_t* cr, bool bold) {
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // The size at which one character is a tenth of an inch wide.
    cairo_set_font_size(cr, 1);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, "M", &extents);
    // Width grows in step with size: an advance of 0.6 at size 1 gives 7.2 / 0.6 = 12 points. The
    // fallback avoids dividing by zero.
    cairo_set_font_size(cr, extents.x_advance > 0 ? kCharacterWidth / extents.x_advance : kLineHeight);
}

void DrawLine(cairo_t* cr, const std::vector<Cell>& cells, double baseline) {
    size_t start = 0;
    while (start < cells.size()) {
        const bool bold = cells[start].bold;
        size_t end = start;
        std::string run;
        while (end < cells.size() && cells[end].bold == bold) AppendUtf8(run, Cp437Glyph(cells[end++].ch));
        SelectFont(cr, bold);
        // Placed by the run's first column, so that small errors in advance widths do not add up
        // from run to run.
        cairo_move_to(cr, kLeftMargin + static_cast<double>(start) * kCharacterWidth, baseline);
        cairo_show_text(cr, run.c_str());
        start = end;
    }
}

}  // namespace

bool RenderPdf(const std::vector<Page>& pages, std::string& pdf) {
    pdf.clear();
    if (pages.empty()) return false;
    // Declared outside the block, as destroying the surface on an early return can still write to
    // it.
    std::string out;
    {
        const std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_pdf_surface_create_for_stream(
            Append, &out, kPageWidth, pages.front().length * kLineHeight));
        const std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Verdimo");
        for (const Page& page : pages) {
            cairo_pdf_surface_set_size(surface.get(), kPageWidth, page.length * kLineHeight);
            cairo_set_source_rgb(cr.get(), 0, 0, 0);
            // DrawLine may have left the bold face selected, and lead is measured from the regular
            // one.
            SelectFont(cr.get(), false);
            cairo_font_extents_t font;
            cairo_font_extents(cr.get(), &font);
            // Each line's text sits in its sixth of an inch, the glyphs' ascent above the baseline.
            const double lead = (kLineHeight - font.ascent - font.descent) / 2 + font.ascent;
            for (size_t line = 0; line < page.lines.size(); ++line)
                DrawLine(cr.get(), page.lines[line], static_cast<double>(line) * kLineHeight + lead);
            cairo_show_page(cr.get());
        }
        // Errors stick to the context, so one check covers all the drawing above.
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return false;
        // Writes out the end of the document, so the surface's status is read only afterwards.
        cairo_surface_finish(surface.get());
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    }
    pdf = std::move(out);
    return true;
}

}  // namespace escp

// Font lookups keep blocks in fontconfig's caches for the life of the process; they are not ours.
// Read only by the leak checker of a sanitizer build.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
