// Dumps DejaVu glyph outlines as SVG path data (font units, y up) for make_art.py.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <cstdio>
#include <string>
// Turns each byte of the second argument into a glyph from the font file named by the first, and
// prints one JSON object keyed by character. The outline walk calls back into four functions that
// append to this shared string.
static std::string d;
static char buf[128];
static int mv(const FT_Vector* p, void*) { snprintf(buf, sizeof buf, "M%ld %ld", p->x, p->y); d += buf; return 0; }
static int ln(const FT_Vector* p, void*) { snprintf(buf, sizeof buf, "L%ld %ld", p->x, p->y); d += buf; return 0; }
static int cn(const FT_Vector* c, const FT_Vector* p, void*) { snprintf(buf, sizeof buf, "Q%ld %ld %ld %ld", c->x, c->y, p->x, p->y); d += buf; return 0; }
static int cu(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* p, void*) { snprintf(buf, sizeof buf, "C%ld %ld %ld %ld %ld %ld", c1->x, c1->y, c2->x, c2->y, p->x, p->y); d += buf; return 0; }
int main(int argc, char** argv) {
  FT_Library lib; FT_Init_FreeType(&lib);
  FT_Face face; if (FT_New_Face(lib, argv[1], 0, &face)) return 1;
  std::string chars = argv[2];
  printf("{\"upem\": %d, \"glyphs\": {", face->units_per_EM);
  bool first = true;
  for (unsigned char ch : chars) {
    // Unscaled loading needs no pixel size set and leaves the points and the advance in font
    // units, matching upem.
    FT_Load_Char(face, ch, FT_LOAD_NO_SCALE);
    d.clear();
    FT_Outline_Funcs f{mv, ln, cn, cu, 0, 0};
    FT_Outline_Decompose(&face->glyph->outline, &f, nullptr);
    // A double quote would end the JSON key early, so its glyph is stored under the apostrophe.
    printf("%s\"%c\": {\"adv\": %ld, \"d\": \"%s\"}", first ? "" : ", ", ch == '"' ? '\'' : ch, face->glyph->advance.x, d.c_str());
    first = false;
  }
  printf("}}\n");
}
