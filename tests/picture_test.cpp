// Pictures made here by ImageMagick and cjpeg, judged and decoded by the
// picture library and by scrunpack as a process: verdicts, thumbnails
// against djpeg's pixels, the EXIF orientation, and the contact sheet read
// back as pixels.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "pictures/contact_sheet.h"
#include "pictures/jpeg_picture.h"
#include "pictures/work_pool.h"
#include "tests/hostile_jpeg.h"
#include "tests/json_value.h"
#include "tests/process.h"
#include "tests/temp_dir.h"

namespace scrpack {
namespace test {
namespace {

// Runs a shell command in |dir|; its standard output.
std::string shell(const TempDir& dir, const std::string& command) {
  ToolOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", command};
  const ToolRun run = runTool(dir.path(), options);
  EXPECT_EQ(run.exitCode, 0) << command << "\n" << run.errors;
  return run.output;
}

// A binary PPM (P6) or PGM (P5) as pixels.
Pixels fromNetpbm(const std::string& bytes) {
  Pixels p;
  size_t at = 0;
  std::vector<int> fields;
  const bool grey = bytes.compare(0, 2, "P5") == 0;
  at = 2;
  while (fields.size() < 3 && at < bytes.size()) {
    while (at < bytes.size() &&
           std::isspace(static_cast<unsigned char>(bytes[at])))
      ++at;
    size_t end = at;
    while (end < bytes.size() &&
           std::isdigit(static_cast<unsigned char>(bytes[end])))
      ++end;
    fields.push_back(std::atoi(bytes.substr(at, end - at).c_str()));
    at = end;
  }
  ++at;  // the one white space before the samples
  p.width = fields[0];
  p.height = fields[1];
  const size_t n = static_cast<size_t>(p.width) * static_cast<size_t>(p.height);
  const size_t step = grey ? 1 : 3;
  if (bytes.size() < at + n * step) return Pixels();
  for (size_t i = 0; i < n; ++i) {
    const auto s = [&](size_t k) {
      return static_cast<uint32_t>(
          static_cast<unsigned char>(bytes[at + i * step + k]));
    };
    p.data.push_back(grey ? s(0) * 0x010101u : s(0) << 16 | s(1) << 8 | s(2));
  }
  return p;
}

int channelDistance(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) -
                  static_cast<int>((b >> shift) & 0xFF);
    most = std::max(most, std::abs(d));
  }
  return most;
}

// Inserts an EXIF APP1 segment with |orientation| right after the SOI.
std::string withOrientation(const std::string& jpeg, int orientation) {
  const std::string tiff = std::string("II*\0\x08\0\0\0", 8) +
                           std::string("\x01\0\x12\x01\x03\0\x01\0\0\0", 10) +
                           static_cast<char>(orientation) +
                           std::string(3, '\0') + std::string(4, '\0');
  const std::string body = std::string("Exif\0\0", 6) + tiff;
  const size_t length = body.size() + 2;
  return jpeg.substr(0, 2) + "\xFF\xE1" + static_cast<char>(length >> 8) +
         static_cast<char>(length & 0xFF) + body + jpeg.substr(2);
}

// Cuts a JPEG file before its scan number N (from 0) and ends it there.
#define CUT_BEFORE_SCAN(from, n, to)                         \
  "python3 -c \"import re; b = open('" from                  \
  "', 'rb').read(); "                                        \
  "s = [m.start() for m in re.finditer(b'\\xff\\xda', b)]; " \
  "open('" to "', 'wb').write(b[:s[" #n "]] + b'\\xff\\xd9')\""

// The pictures of the tests: name, shell command that makes it in the
// directory, and for sound ones their one colour (0: not one colour).
struct Made {
  const char* name;
  const char* command;
  const char* verdict;  // what check says after "slot N NAME: "; "" sound
  uint32_t colour;
};

const Made kMade[] = {
    {"baseline.jpg",
     "convert -size 640x480 xc:'#C83214' -quality 92 baseline.jpg", "",
     0xC83214},
    {"progressive.jpg",
     "convert -size 640x480 xc:'#1E64C8' -interlace JPEG progressive.jpg", "",
     0x1E64C8},
    {"grey.jpg",
     "convert -size 320x240 xc:gray60 gray.pgm && cjpeg -grayscale gray.pgm "
     "> grey.jpg",
     "", 0x999999},
    {"s444.jpg",
     "convert -size 480x360 xc:'#28B43C' -sampling-factor 1x1 s444.jpg", "",
     0x28B43C},
    {"s420.jpg",
     "convert -size 480x360 xc:'#DCC814' ppm:- | cjpeg -sample 2x2 "
     "-progressive > s420.jpg",
     "", 0xDCC814},
    {"cut.jpg",
     "convert -size 320x240 plasma:fractal -seed 1 -quality 90 whole.jpg && "
     "head -c $(( $(stat -c %s whole.jpg) / 2 )) whole.jpg > cut.jpg",
     "damaged picture (Premature end of JPEG file)", 0},
    {"zeroed.jpg",
     "convert -size 320x240 plasma:fractal -quality 90 z.jpg && n=$(stat -c "
     "%s z.jpg) && cp z.jpg zeroed.jpg && dd if=/dev/zero of=zeroed.jpg "
     "bs=1 seek=$((n / 3)) count=$((n / 3)) conv=notrunc 2>/dev/null",
     "damaged picture (Corrupt JPEG data", 0},
    {"png.jpg", "convert -size 64x48 xc:red png:png.jpg", "not a JPEG picture",
     0},
    {"empty.jpg", ": > empty.jpg", "empty (size 0)", 0},
    // 62994 x 65284 pixels claimed by a file of a few hundred bytes.
    {"bomb.jpg",
     "convert -size 8x8 xc:white bomb.jpg && python3 -c \"import sys; "
     "b=bytearray(open('bomb.jpg','rb').read()); i=b.find(b'\\xff\\xc0'); "
     "b[i+5:i+9]=bytes([0xff,0x04,0xf6,0x12]); "
     "open('bomb.jpg','wb').write(b)\"",
     "damaged picture (its header claims 62994 x 65284 pixels", 0},
    {"arith.jpg",
     "convert -size 320x240 xc:'#7850A0' ppm:- | cjpeg -arithmetic > arith.jpg",
     "", 0x7850A0},
    // Arithmetic coding adapts to plain areas: 125 bytes for all of this.
    {"flatarith.jpg",
     "python3 -c \"import sys; sys.stdout.buffer.write(b'P5 8192 8192 255 ' + "
     "bytes([128]) * 8192 * 8192)\" | cjpeg -arithmetic -grayscale > "
     "flatarith.jpg",
     "", 0x808080},
    // Made by scanBomb below: every scan walks every block for a few bytes.
    {"scans.jpg", ": > scans.jpg",
     "damaged picture (more than 64 scans, which no encoder writes)", 0},
    {"componentscans.jpg", ": > componentscans.jpg",
     "damaged picture (more than 16 scans of one colour component, which no "
     "encoder writes)",
     0},
    // The scans that carry Cb and Cr cut off: libjpeg shows it grey without
    // a word, progressive or sequential.
    {"onlyy.jpg",
     "convert -size 320x240 plasma:fractal -seed 8 ppm:- > c.ppm && printf "
     "'0: 0 0 0 0; 0: 1 63 0 0; 1: 0 0 0 0; 2: 0 0 0 0;' > p.scans && "
     "cjpeg -scans p.scans c.ppm > p.jpg && " CUT_BEFORE_SCAN("p.jpg", 2,
                                                              "onlyy.jpg"),
     "damaged picture (no scan holds colour component 2 of 3)", 0},
    {"onlyyseq.jpg",
     "convert -size 320x240 plasma:fractal -seed 9 ppm:- > c.ppm && printf "
     "'0: 0 63 0 0; 1: 0 63 0 0; 2: 0 63 0 0;' > s.scans && "
     "cjpeg -scans s.scans c.ppm > s.jpg && " CUT_BEFORE_SCAN("s.jpg", 1,
                                                              "onlyyseq.jpg"),
     "damaged picture (no scan holds colour component 2 of 3)", 0},
    // Sound at the edges of those rules: Cb and Cr with their DC alone, one
    // component in 16 scans, CMYK in libjpeg's 18 scans.
    {"dconly.jpg",
     "printf '0,1,2: 0 0 0 0; 0: 1 63 0 0;' > d.scans && convert -size 320x240 "
     "xc:'#3C78B4' ppm:- | cjpeg -scans d.scans > dconly.jpg",
     "", 0x3C78B4},
    {"sixteen.jpg",
     "printf '0: 0 0 0 0;' > x.scans && for k in $(seq 1 14); do printf "
     "' 0: %d %d 0 0;' $k $k >> x.scans; done && printf ' 0: 15 63 0 0;' >> "
     "x.scans && convert -size 320x240 xc:gray60 pgm:- | cjpeg -grayscale "
     "-scans x.scans > sixteen.jpg",
     "", 0x999999},
    {"cmyk.jpg",
     "convert -size 320x240 xc:'#FF0000' -colorspace CMYK -interlace JPEG "
     "cmyk.jpg",
     "", 0xFF0000},
};

class Pictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    std::string list;
    for (const Made& m : kMade) {
      shell(*dir_, std::string("mkdir -p data && cd data && ") + m.command);
      list += std::string(m.name) + "\n";
    }
    dir_->write("data/scans.jpg", scanBomb(1024, 1024));
    dir_->write("data/componentscans.jpg", scanBomb(1024, 1024, 0));
    // Turned right by its EXIF orientation: red on the left as stored, so
    // red on top as shown.
    shell(*dir_,
          "convert -size 200x200 xc:red xc:blue +append "
          "-quality 95 data/turn.jpg");
    dir_->write("data/rotated.jpg",
                withOrientation(dir_->read("data/turn.jpg"), 6));
    list += "rotated.jpg\n";
    dir_->write("data/flist", list);
    // The empty file is the packer's one problem; the damaged pictures are
    // scrunpack's to find.
    ToolRun packed = runTool(dir_->path());
    EXPECT_EQ(packed.exitCode, 1) << packed.output;
    EXPECT_NE(packed.output.find("empty.jpg: empty; packed with size 0\r\n"),
              std::string::npos)
        << packed.output;
  }
  static void TearDownTestSuite() { delete dir_; }

  static std::string bytes(const std::string& name) {
    return dir_->read("data/" + name);
  }
  static ToolRun unpack(const std::vector<std::string>& arguments) {
    ToolOptions options;
    options.program = SCRUNPACK_BINARY;
    options.arguments = arguments;
    return runTool(dir_->path(), options);
  }

  static TempDir* dir_;
};
TempDir* Pictures::dir_ = nullptr;

TEST_F(Pictures, CheckGivesEachKindItsVerdict) {
  const ToolRun run = unpack({"check", "--json"});
  EXPECT_EQ(run.exitCode, 1);
  JsonValue report;
  ASSERT_TRUE(JsonParser::parse(run.output, &report)) << run.output;
  std::vector<std::string> problems;
  for (const JsonValue& p : report["problems"].items) {
    problems.push_back(p["message"].text);
  }
  int slot = 1;
  for (const Made& m : kMade) {
    const std::string prefix =
        "slot " + std::to_string(slot++) + " " + m.name + ": ";
    const auto found = std::find_if(
        problems.begin(), problems.end(),
        [&](const std::string& p) { return p.rfind(prefix, 0) == 0; });
    if (*m.verdict == '\0') {
      EXPECT_EQ(found, problems.end()) << *found;
    } else if (found == problems.end()) {
      ADD_FAILURE() << m.name << ": no problem in " << run.output;
    } else {
      EXPECT_EQ(found->rfind(prefix + m.verdict, 0), 0u) << *found;
    }
  }
  EXPECT_EQ(problems.size(), 9u) << run.output;
  EXPECT_EQ(report["warnings"].items.size(), 0u) << run.output;
}

TEST_F(Pictures, HeadersGiveSizeAndKindWithoutDecoding) {
  const std::string progressive = bytes("progressive.jpg");
  const PictureResult p = readPictureHeader(
      reinterpret_cast<const unsigned char*>(progressive.data()),
      progressive.size());
  EXPECT_EQ(p.status, PictureStatus::kSound);
  EXPECT_EQ(p.header.width, 640);
  EXPECT_EQ(p.header.height, 480);
  EXPECT_EQ(p.header.components, 3);
  EXPECT_TRUE(p.header.progressive);
  const std::string grey = bytes("grey.jpg");
  const PictureResult g = readPictureHeader(
      reinterpret_cast<const unsigned char*>(grey.data()), grey.size());
  EXPECT_EQ(g.header.components, 1);
  EXPECT_FALSE(g.header.progressive);
  const std::string rotated = bytes("rotated.jpg");
  EXPECT_EQ(
      readPictureHeader(reinterpret_cast<const unsigned char*>(rotated.data()),
                        rotated.size())
          .header.orientation,
      6);

  const ToolRun listed = unpack({"list", "--json"});
  JsonValue entries;
  ASSERT_TRUE(JsonParser::parse(listed.output, &entries)) << listed.output;
  ASSERT_EQ(entries.items.size(), std::size(kMade) + 1);
  EXPECT_EQ(entries.items[0]["width"].number, 640);
  EXPECT_EQ(entries.items[0]["height"].number, 480);
  EXPECT_EQ(entries.items[7]["width"].type, JsonValue::Type::kNull)
      << "png.jpg";
}

TEST_F(Pictures, ThumbnailsMatchDjpegAtTheSameScale) {
  // Textured pictures in each layout, decoded at 1/8 by both.
  const char* made[] = {
      "convert -size 640x480 plasma:fractal -seed 7 -quality 90 t.jpg",
      "convert -size 640x480 plasma:fractal -seed 7 -interlace JPEG t.jpg",
      "convert -size 640x480 plasma:fractal -seed 7 -colorspace Gray t.jpg",
      "convert -size 640x480 plasma:fractal -seed 7 -sampling-factor 1x1 t.jpg",
  };
  for (const char* command : made) {
    TempDir dir;
    shell(dir, command);
    const std::string jpeg = dir.read("t.jpg");
    Pixels ours;
    const PictureResult result =
        decodePicture(reinterpret_cast<const unsigned char*>(jpeg.data()),
                      jpeg.size(), 80, 60, &ours);
    ASSERT_EQ(result.status, PictureStatus::kSound) << command;
    const Pixels theirs = fromNetpbm(shell(dir, "djpeg -scale 1/8 t.jpg"));
    ASSERT_EQ(ours.width, theirs.width) << command;
    ASSERT_EQ(ours.height, theirs.height) << command;
    int worst = 0;
    for (size_t i = 0; i < ours.data.size(); ++i) {
      worst = std::max(worst, channelDistance(ours.data[i], theirs.data[i]));
    }
    EXPECT_LE(worst, 2) << command;
  }
}

TEST_F(Pictures, ExifOrientationTurnsThePixels) {
  const std::string jpeg = bytes("rotated.jpg");
  Pixels shown;
  ASSERT_EQ(decodePicture(reinterpret_cast<const unsigned char*>(jpeg.data()),
                          jpeg.size(), 50, 100, &shown)
                .status,
            PictureStatus::kSound);
  ASSERT_EQ(shown.width, 50);
  ASSERT_EQ(shown.height, 100);
  EXPECT_LE(channelDistance(shown.at(25, 20), 0xFF0000), 16);
  EXPECT_LE(channelDistance(shown.at(25, 80), 0x0000FF), 16);
}

TEST_F(Pictures, SheetShowsEachPictureItsNameAndEachProblem) {
  const ToolRun run = unpack({"sheet", "-o", "sheet.png"});
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  const Pixels sheet = fromNetpbm(shell(*dir_, "convert sheet.png ppm:-"));
  const size_t count = std::size(kMade) + 1;
  const SheetLayout layout(count);
  ASSERT_EQ(sheet.width, layout.width());
  ASSERT_EQ(sheet.height, layout.height());
  for (size_t i = 0; i < count; ++i) {
    const bool rotated = i == std::size(kMade);
    const Made& m = rotated ? kMade[0] : kMade[i];
    const std::string name = rotated ? "rotated.jpg" : m.name;
    const Rect box = layout.thumbBox(i);
    const uint32_t centre =
        sheet.at(box.x + box.width / 2, box.y + box.height / 2);
    if (rotated) {
      EXPECT_LE(channelDistance(sheet.at(box.x + box.width / 2, box.y + 10),
                                0xFF0000),
                16);
    } else if (*m.verdict) {
      EXPECT_EQ(sheet.at(box.x, box.y), kProblemEdge) << name;
      EXPECT_EQ(sheet.at(box.x + box.width / 2, box.y + box.height - 6),
                kProblemFill)
          << name;
    } else {
      EXPECT_LE(channelDistance(centre, m.colour), 8) << name;
    }
    // The label as the font draws it, pixel for pixel.
    Pixels expected;
    expected.width = sheet.width;
    expected.height = sheet.height;
    expected.data.assign(sheet.data.size(), kSheetBackground);
    int x = 0;
    int y = 0;
    layout.textOrigin(i, 0, &x, &y);
    const std::string label = std::to_string(i + 1) + " " + name;
    drawText(&expected, x, y, label, kSheetText);
    for (int dy = 0; dy < 8; ++dy) {
      for (int dx = 0; dx < static_cast<int>(label.size()) * 8; ++dx) {
        ASSERT_EQ(sheet.at(x + dx, y + dy), expected.at(x + dx, y + dy))
            << name << " at " << dx << "," << dy;
      }
    }
  }
}

// Eight decoders at once, as on a machine of eight cores, each on a
// progressive picture whose coefficients take 155 MiB: together they stay
// within the one bound of all decoders. Each test runs in a process of its
// own, whose peak resident set is this test's.
TEST(PictureMemory, DecodersTogetherStayWithinOneBound) {
  TempDir dir;
  shell(dir,
        "python3 -c \"import sys; sys.stdout.buffer.write(b'P5 9000 9000 255 "
        "' + bytes([100]) * 9000 * 9000)\" | cjpeg -progressive -grayscale > "
        "big.jpg");
  const std::string jpeg = dir.read("big.jpg");
  constexpr size_t kDecoders = 8;
  std::vector<PictureStatus> verdicts(kDecoders, PictureStatus::kEmpty);
  runInOrder(
      kDecoders,
      [&](size_t i) {
        verdicts[i] =
            decodePicture(reinterpret_cast<const unsigned char*>(jpeg.data()),
                          jpeg.size(), 0, 0, nullptr)
                .status;
      },
      [](size_t) {}, kDecoders);
  for (PictureStatus verdict : verdicts) {
    EXPECT_EQ(verdict, PictureStatus::kSound);
  }
  // They did run side by side, as many as the bound lets.
  EXPECT_GE(decoderMemory().mostHeld(), int64_t{3} * (150 << 20));
#if !defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer the resident set holds its shadow and quarantine
  // as well, so only the plain build measures it.
  struct rusage usage {};
  ASSERT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
  EXPECT_LE(int64_t{usage.ru_maxrss} * 1024, kMaxDecodersMemory + (64 << 20));
#endif
}

}  // namespace
}  // namespace test
}  // namespace scrpack
