// A grid of character cells that prints are drawn on, with the text rules
// that move its cursor: control bytes, tab stops, wrapping at the right
// edge, scrolling at the bottom and the pending wrap.
//
// The window's text grid and the terminal console are the two surfaces;
// both share printText() so they behave alike byte for byte.
#ifndef SCRPACK_STATUS_TEXT_RULES_H_
#define SCRPACK_STATUS_TEXT_RULES_H_

#include <cstddef>
#include <functional>

namespace scrpack {

// Where the next byte of a print goes, and whether a wrap is owed: the
// pending wrap is set when a print ended right after the last cell of the
// last row, and the next print starts by wrapping.
struct TextCursor {
  int column = 0;
  int row = 0;
  bool pendingWrap = false;
};

// What ends every status line, on either surface and redirected alike.
constexpr unsigned char kLineEnd[] = {0x0D, 0x0A};

// Sounds the bell for a BEL byte and returns when the tone has ended.
using BellFunction = std::function<void()>;

class TextSurface {
 public:
  virtual ~TextSurface() = default;

  // Size in cells; read by the text rules inside runPrints().
  virtual int columns() const = 0;
  virtual int rows() const = 0;

  // Surface operations, called by the text rules inside runPrints().
  // Draws |count| bytes from the cursor to the right, each character in
  // the cells that character() gives it. The caller guarantees they fit on
  // the cursor's row.
  virtual void writePiece(const unsigned char* bytes, int count) = 0;
  // Whether a character may span more than one byte or take other than
  // one cell; when not, character() is never asked.
  virtual bool multiByte() const { return false; }
  // How many of the |size| bytes at |bytes| (none of them a control byte
  // of the text rules) the surface shows as one character, at least 1, and
  // in |cells| how many cells it takes: 1 or 2.
  virtual size_t character(const unsigned char* bytes, size_t size,
                           int* cells) const {
    (void)bytes, (void)size;
    *cells = 1;
    return 1;
  }
  // Moves every row up by |count| rows, blanking the freed rows at the
  // bottom. The cursor is the caller's to adjust.
  virtual void scrollUp(int count) = 0;

  const TextCursor& cursor() const { return cursor_; }
  // Back to the top-left cell with no pending wrap, as on a fresh surface.
  void resetCursor() { cursor_ = TextCursor(); }

 protected:
  // The prints of one call of printText() or printTextThenLineEnd(), for
  // runPrints()
  // to make; valid only during that call.
  class Prints {
   public:
    template <typename F>
    explicit Prints(F& prints)
        : prints_(&prints), run_([](void* p) { (*static_cast<F*>(p))(); }) {}
    void operator()() const { run_(prints_); }

   private:
    void* prints_;
    void (*run_)(void*);
  };

  // Makes |prints| once, with what the surface needs around them: the
  // window holds its lock, a console reads its cursor before and writes it
  // back after, a terminal sends their output in one write.
  virtual void runPrints(const Prints& prints) { prints(); }

  // Moved by the text rules; a surface whose device keeps a cursor of its
  // own reads it before the prints and writes it back after them.
  TextCursor cursor_;

 private:
  friend void printText(TextSurface& surface, const unsigned char* bytes,
                        size_t size, const BellFunction& bell);
  friend void printTextThenLineEnd(TextSurface& surface,
                                   const unsigned char* text, size_t size,
                                   const BellFunction& bell);
};

// One print of |size| bytes on |surface|. A print of zero bytes does
// nothing at all, not even reach the surface. The first BEL byte of a
// print sounds |bell|; later ones in the same print are silent.
void printText(TextSurface& surface, const unsigned char* bytes, size_t size,
               const BellFunction& bell);

// One status line on |surface|: the text, unless it is empty, then CR LF;
// two prints by the text rules, made in one call of the surface's
// runPrints().
void printTextThenLineEnd(TextSurface& surface, const unsigned char* text,
                          size_t size, const BellFunction& bell);

}  // namespace scrpack

#endif  // SCRPACK_STATUS_TEXT_RULES_H_
