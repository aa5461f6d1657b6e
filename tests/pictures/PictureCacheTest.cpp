/*
 * Checks the path of a picture from its file to the canvas. PictureCache::Get finds or creates a
 * picture by name and type and, when asked to keep it, loads it at once; otherwise Paint loads it
 * and releases it afterwards. Painting may also leave a palette and a painted mark in the cache,
 * which Clear resets. The remaining tests cover fitting to a ratio, stretching, the walk through
 * an enhanced metafile's records, and the results of reading files that are missing, unreadable or
 * too large.
 */
#include "documents/pictures/PictureCache.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "documents/pictures/BitmapBlock.h"
#include "documents/pictures/BitmapImage.h"
#include "documents/pictures/BitmapPicture.h"
#include "documents/pictures/MetafilePicture.h"
#include "documents/pictures/PictureFile.h"
#include "pictures/BitmapTestFile.h"
#include "support/TempDirectory.h"

namespace {

constexpr uint32_t kRed = 0xFF0000;

// GoogleTest makes a new fixture object for each test, so no test sees the files, pictures or
// palette of another.
class PictureCacheTest : public ::testing::Test {
protected:
    // A bitmap file of one colour.
    std::string WriteBitmap(const std::string& name, int32_t width, int32_t height,
                            uint32_t color = kRed) const {
        // Filled24 pads the rows as the format needs. For a width or height of zero it returns no
        // bits, which leaves a file of headers alone.
        const BitmapTestFile file{
            40, width, height, 24, 0, 0, {}, {}, BitmapTestFile::Filled24(width, height, color)};
        return directory.Write(name, file.Bytes());
    }

    // Paints the picture into the rectangle of a white canvas.
    QImage PaintOnCanvas(Picture& picture, const PictureRect& rect, int32_t& result) {
        // The canvas is larger than most rectangles painted here, so a test can also check that
        // pixels outside stay white.
        QImage canvas(200, 100, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        result = picture.Paint(rect, painter);
        // Painting has to end before the image is handed back, so that no painter is still active
        // on it.
        painter.end();
        return canvas;
    }

    // The first and last rows of the canvas's column x that are not white.
    static std::pair<int, int> PaintedRows(const QImage& canvas, int x) {
        // A column that is white throughout gives -1, -1. White pixels of a picture count as
        // unpainted too, so the method suits pictures of another colour.
        int first = -1;
        int last = -1;
        for (int y = 0; y < canvas.height(); ++y) {
            if ((canvas.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                first = first < 0 ? y : first;
                last = y;
            }
        }
        return {first, last};
    }

    // Members are destroyed in reverse order, so the cache goes before the directory its pictures
    // were read from.
    TempDirectory directory;
    PictureCache cache;
};

TEST_F(PictureCacheTest, FindsPicturesByNameWithoutRegardToCaseAndByType) {
    const std::string path = WriteBitmap("Pic.BMP", 2, 2);
    Picture* picture = cache.Get(path.c_str(), false, nullptr);
    ASSERT_NE(dynamic_cast<BitmapPicture*>(picture), nullptr);
    // A picture that is not kept is merely registered by Get; its file is read when it is painted.
    EXPECT_FALSE(picture->IsLoaded());
    // On a file system that minds case no file has this lower-case name, so the match must come
    // from the cache's own entry: the same object is returned.
    EXPECT_EQ(cache.Get(directory.Path("pic.bmp").c_str(), false, ""), picture);

    // Without an extension the type has to come from the caller. The first call's null result does
    // not stand in the way of the second, which names the type.
    const std::string bare = WriteBitmap("bare", 2, 2);
    EXPECT_EQ(cache.Get(bare.c_str(), false, nullptr), nullptr);
    EXPECT_NE(dynamic_cast<BitmapPicture*>(cache.Get(bare.c_str(), false, "bmp")), nullptr);
    // A missing file is turned down by Get itself, unlike a broken one, which gives a picture that
    // fails later.
    EXPECT_EQ(cache.Get(directory.Path("missing.bmp").c_str(), false, nullptr), nullptr);
    const std::string text = directory.Write("notes.txt", "x");
    EXPECT_EQ(cache.Get(text.c_str(), false, nullptr), nullptr);

    // The content is no metafile, but without keeping nothing is read yet: the extension alone
    // selects the class and the enhanced kind.
    const std::string emf = directory.Write("a.emf", "x");
    auto* metafile = dynamic_cast<MetafilePicture*>(cache.Get(emf.c_str(), false, nullptr));
    ASSERT_NE(metafile, nullptr);
    EXPECT_TRUE(metafile->IsEnhanced());
    const std::string wmf = directory.Write("a.wmf", "x");
    metafile = dynamic_cast<MetafilePicture*>(cache.Get(wmf.c_str(), true, nullptr));
    ASSERT_NE(metafile, nullptr);
    EXPECT_FALSE(metafile->IsEnhanced());
    // No converter of Windows metafiles exists here.
    EXPECT_TRUE(metafile->HasFailed());

    // Kept pictures load at once.
    const std::string kept = WriteBitmap("kept.dib", 4, 2);
    auto* bitmap = dynamic_cast<BitmapPicture*>(cache.Get(kept.c_str(), true, nullptr));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(bitmap->IsLoaded());
    EXPECT_EQ(bitmap->GetSize().width, 4);
    // The ratio is height over width: 2 / 4 = 0.5.
    EXPECT_DOUBLE_EQ(bitmap->GetRatio(), 0.5);
}

TEST_F(PictureCacheTest, AFailedLoadHoldsUntilTheNextGet) {
    const std::string path = directory.Write("broken.bmp", "XM not a bitmap at all");
    Picture* picture = cache.Get(path.c_str(), false, nullptr);
    // Get succeeds on a broken file because the content is not looked at before the paint.
    ASSERT_NE(picture, nullptr);
    int32_t result = -1;
    PaintOnCanvas(*picture, {0, 0, 100, 100}, result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(picture->HasFailed());

    // The file is mended, but the failure holds until the picture is asked for again.
    WriteBitmap("broken.bmp", 2, 2);
    PaintOnCanvas(*picture, {0, 0, 100, 100}, result);
    EXPECT_EQ(result, 0);
    // Asking again returns the same object with its failure cleared, so a pointer the caller
    // already holds sees the new state.
    EXPECT_EQ(cache.Get(path.c_str(), false, nullptr), picture);
    EXPECT_FALSE(picture->HasFailed());
    PaintOnCanvas(*picture, {0, 0, 100, 100}, result);
    // A successful paint returns the count of the bitmap's own rows, 2 here, not the 100 rows it
    // covers on the canvas.
    EXPECT_EQ(result, 2);
}

TEST_F(PictureCacheTest, PaintsCentredAtItsOwnShapeAndReleasesUnlessKept) {
    const std::string path = WriteBitmap("wide.bmp", 200, 100);
    Picture* picture = cache.Get(path.c_str(), false, nullptr);
    ASSERT_NE(picture, nullptr);
    int32_t result = 0;
    QImage canvas = PaintOnCanvas(*picture, {0, 0, 100, 100}, result);
    EXPECT_EQ(result, 100);
    // The bitmap's ratio is 100 / 200 = 0.5, so in a square of 100 it becomes 50 high, with (100 -
    // 50) / 2 = 25 rows left free above and below: rows 25 to 74 are painted.
    EXPECT_EQ(PaintedRows(canvas, 50), std::make_pair(25, 74));
    EXPECT_EQ(canvas.pixel(99, 50) & 0xFFFFFF, kRed);
    // The right edge is exclusive: column 99 is painted, column 100 is not.
    EXPECT_EQ(canvas.pixel(100, 50) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_FALSE(picture->IsLoaded());

    // Into a rectangle of its own size the bitmap is copied pixel for pixel.
    BitmapTestFile striped{40, 200, 100, 24, 0, 0, {}, {}, {}};
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            const uint8_t shade = static_cast<uint8_t>((x % 2) * 200);
            striped.bits.insert(striped.bits.end(), {shade, shade, shade});
        }
    }
    const std::string stripes = directory.Write("stripes.bmp", striped.Bytes());
    Picture* kept = cache.Get(stripes.c_str(), true, nullptr);
    canvas = PaintOnCanvas(*kept, {0, 0, 200, 100}, result);
    // Columns alternate between 0 and 200, so a shift by one column or any blending between
    // neighbours would show at once.
    for (int x = 0; x < 200; ++x) {
        ASSERT_EQ(qRed(canvas.pixel(x, 40)), (x % 2) * 200) << x;
    }
    EXPECT_TRUE(kept->IsLoaded());

    // A picture without a colour table leaves the cache without a palette, painted.
    EXPECT_TRUE(cache.IsPainted());
    EXPECT_EQ(cache.CurrentPalette(), nullptr);
    cache.Clear();
    EXPECT_FALSE(cache.IsPainted());
}

// A bitmap whose header gives a negative width or height stays unloaded without failing; one of
// no width or height loads, paints nothing and has no shape to fit a size to.
TEST_F(PictureCacheTest, BitmapsOfNegativeOrNoSizePaintNothing) {
    for (const auto& [width, height] : {std::pair{-2, 2}, std::pair{2, -2}}) {
        // The 16 bytes are enough for two rows of two pixels, 6 bytes padded to 8 each, so a lack
        // of bits can't be what keeps the picture from loading.
        const BitmapTestFile file{40, width, height, 24, 0, 0, {}, {}, std::vector<uint8_t>(16, 0)};
        const std::string path = directory.Write("negative.bmp", file.Bytes());
        // Both rounds use the same file name. Without clearing, Get would return the picture of
        // the round before.
        cache.Clear();
        Picture* picture = cache.Get(path.c_str(), true, nullptr);
        ASSERT_NE(picture, nullptr);
        // The picture was to be kept, so Get has already tried to load it: neither loaded nor
        // failed is a state of its own, which callers must not take for success.
        EXPECT_FALSE(picture->IsLoaded()) << width << "x" << height;
        EXPECT_FALSE(picture->HasFailed()) << width << "x" << height;
        int32_t result = -1;
        PaintOnCanvas(*picture, {0, 0, 10, 10}, result);
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(cache.IsPainted());
    }
    for (const auto& [width, height] : {std::pair{0, 2}, std::pair{2, 0}}) {
        const std::string path = WriteBitmap("empty.bmp", width, height);
        cache.Clear();
        Picture* picture = cache.Get(path.c_str(), true, nullptr);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->IsLoaded()) << width << "x" << height;
        EXPECT_FALSE(picture->HasFailed()) << width << "x" << height;
        // With a ratio of, say, 1 this size would shrink to 100 by 100; unchanged, it shows that
        // no ratio was applied.
        PictureSize size{300, 100};
        picture->FitSize(size);
        EXPECT_EQ(size.width, 300) << width << "x" << height;
        EXPECT_EQ(size.height, 100) << width << "x" << height;
    }
}

TEST_F(PictureCacheTest, ABitmapWithATableHandsItsPaletteToTheCache) {
    // One bit per pixel and no count of colours call for a table of two entries. The three
    // channels of each colour differ, so a swap of red and blue would show.
    const BitmapTestFile file{40, 2, 1, 1, 0, 0, {0x102030, 0x405060}, {}, {0x40, 0, 0, 0}};
    const std::string path = directory.Write("two.bmp", file.Bytes());
    Picture* picture = cache.Get(path.c_str(), true, nullptr);
    int32_t result = 0;
    PaintOnCanvas(*picture, {0, 0, 2, 1}, result);
    // The pointer is checked with ASSERT because the next statement dereferences it.
    ASSERT_NE(cache.CurrentPalette(), nullptr);
    EXPECT_EQ(*cache.CurrentPalette(),
              (QList<QRgb>{qRgb(0x10, 0x20, 0x30), qRgb(0x40, 0x50, 0x60)}));
}

// A stretched bitmap repeats its pixels, as the system's own stretching does, even on a painter
// that smooths images elsewhere; its hints are left as they were.
TEST(PaintBitmap, StretchesByRepeatingPixelsWhateverThePainterSmooths) {
    QImage image(4, 1, QImage::Format_RGB32);
    for (int x = 0; x < 4; ++x) {
        image.setPixel(x, 0, x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(200, 200, 200));
    }
    QImage canvas(12, 2, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // Smoothing is switched on to show that the call overrides it for its own drawing and restores
    // it afterwards.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The result is again the count of source rows, 1, although two rows of the canvas are
    // covered.
    EXPECT_EQ(PaintBitmap(painter, {0, 0, 12, 2}, image, {0, 0, 4, 1}), 1);
    EXPECT_TRUE(painter.testRenderHint(QPainter::SmoothPixmapTransform));
    painter.end();
    for (int x = 0; x < 12; ++x) {
        // Each source pixel covers three columns: x / 3 is 0 for columns 0 to 2 and 1 for 3 to 5,
        // giving 0 and 200. Smoothing would leave values in between at the borders.
        ASSERT_EQ(qRed(canvas.pixel(x, 1)), (x / 3) % 2 * 200) << x;
    }
}

TEST(PictureFit, FitsRectanglesAndSizesToTheRatio) {
    struct Case {
        PictureRect rect;
        double ratio;
        PictureRect fitted;
    };
    // At ratio 0.5 a square of 100 keeps its width and becomes 50 high, from 25 to 75; at ratio 2
    // the width shrinks instead. A width of 101 asks for 50.5 rows: the margin is cut to 24 on
    // both sides, which leaves 52 rows. A ratio, width or height of zero leaves the rectangle as
    // it is.
    const Case cases[] = {
        {{0, 0, 100, 100}, 0.5, {0, 25, 100, 75}},   {{0, 0, 100, 100}, 2, {25, 0, 75, 100}},
        {{10, 10, 110, 60}, 0.5, {10, 10, 110, 60}}, {{0, 0, 100, 100}, 0, {0, 0, 100, 100}},
        {{0, 0, 0, 100}, 0.5, {0, 0, 0, 100}},       {{0, 0, 101, 100}, 0.5, {0, 24, 101, 76}},
        {{0, 0, 100, 0}, 2, {0, 0, 100, 0}},
    };
    for (const Case& c : cases) {
        // The rectangle is fitted in place, so the constant case is copied first.
        PictureRect rect = c.rect;
        FitRectToAspect(rect, c.ratio);
        EXPECT_EQ(rect.left, c.fitted.left);
        EXPECT_EQ(rect.top, c.fitted.top);
        EXPECT_EQ(rect.right, c.fitted.right);
        EXPECT_EQ(rect.bottom, c.fitted.bottom);
    }
    // Sizes shrink on the side that is too long: 300 x 0.5 = 150 high, and for ratio 2, 300 / 2 =
    // 150 wide.
    PictureSize size{300, 300};
    FitSizeToAspect(size, 0.5);
    EXPECT_EQ(size.width, 300);
    EXPECT_EQ(size.height, 150);
    size = {300, 300};
    FitSizeToAspect(size, 2);
    EXPECT_EQ(size.width, 150);
    EXPECT_EQ(size.height, 300);
}

// An enhanced metafile of a header record (bounds 0, 0, width, height, the count of palette
// entries) and an end record listing the entries given, 0xRRGGBB each.
std::string EnhancedMetafile(int32_t width, int32_t height, uint32_t announced,
                             const std::vector<uint32_t>& entries) {
    // The header record takes 88 bytes. What is not set below stays zero, the left and top of the
    // bounds at offsets 8 and 12 among it.
    std::string bytes(88, '\0');
    auto put = [&bytes](std::size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    put(0, 1);
    put(4, 88);
    put(16, static_cast<uint32_t>(width));
    put(20, static_cast<uint32_t>(height));
    put(40, 0x464D4520);
    // The header's count comes from the caller, the end record's from the list, so a test can make
    // the two disagree.
    put(68, announced);
    const std::size_t end = bytes.size();
    // The end record has 16 bytes of fields, four for each entry and four closing bytes that stay
    // zero: two entries make 16 + 8 + 4 = 28 bytes.
    bytes.resize(end + 16 + 4 * entries.size() + 4);
    put(end, 14);
    put(end + 4, static_cast<uint32_t>(bytes.size() - end));
    put(end + 8, static_cast<uint32_t>(entries.size()));
    // The offset of the entries counts from the start of the end record, not of the file.
    put(end + 12, 16);
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const uint32_t color = entries[n];
        // Entries are stored red first, the opposite of the blue-first colour table of a bitmap
        // file.
        bytes[end + 16 + 4 * n] = static_cast<char>(color >> 16);
        bytes[end + 17 + 4 * n] = static_cast<char>((color >> 8) & 0xFF);
        bytes[end + 18 + 4 * n] = static_cast<char>(color & 0xFF);
    }
    return bytes;
}

TEST_F(PictureCacheTest, AnEnhancedMetafileGivesItsShapeFromItsHeader) {
    const std::string path = directory.Write("shape.emf", EnhancedMetafile(400, 200, 0, {}));
    auto* picture = dynamic_cast<MetafilePicture*>(cache.Get(path.c_str(), true, nullptr));
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->IsLoaded());
    PictureSize size{300, 300};
    picture->FitSize(size);
    EXPECT_EQ(size.width, 300);
    // Bounds of 400 by 200 give the ratio 0.5, so 300 by 300 becomes 300 by 150.
    EXPECT_EQ(size.height, 150);
    EXPECT_TRUE(picture->Entries().isEmpty());

    // Bounds without a width give no shape: the size stays as asked.
    const std::string flat = directory.Write("flat.emf", EnhancedMetafile(0, 200, 0, {}));
    auto* shapeless = dynamic_cast<MetafilePicture*>(cache.Get(flat.c_str(), true, nullptr));
    ASSERT_NE(shapeless, nullptr);
    ASSERT_TRUE(shapeless->IsLoaded());
    PictureSize asked{300, 100};
    shapeless->FitSize(asked);
    EXPECT_EQ(asked.width, 300);
    EXPECT_EQ(asked.height, 100);
}

TEST_F(PictureCacheTest, AnEnhancedMetafileHandsTheEntriesOfItsEndRecordToACacheWithoutPalette) {
    const std::string path =
        directory.Write("colours.emf", EnhancedMetafile(10, 10, 2, {0x102030, 0x405060}));
    auto* picture = dynamic_cast<MetafilePicture*>(cache.Get(path.c_str(), true, nullptr));
    ASSERT_NE(picture, nullptr);
    const QList<QRgb> entries{qRgb(0x10, 0x20, 0x30), qRgb(0x40, 0x50, 0x60)};
    EXPECT_EQ(picture->Entries(), entries);
    int32_t result = -1;
    PaintOnCanvas(*picture, {0, 0, 10, 10}, result);
    // Painting this metafile returns 0 although it did not fail; the painted mark checked below
    // tells the two apart.
    EXPECT_EQ(result, 0);
    ASSERT_NE(cache.CurrentPalette(), nullptr);
    EXPECT_EQ(*cache.CurrentPalette(), entries);
    EXPECT_TRUE(cache.IsPainted());

    // A palette already in use stays.
    const std::string other = directory.Write("other.emf", EnhancedMetafile(10, 10, 1, {0xFFFFFF}));
    Picture* second = cache.Get(other.c_str(), true, nullptr);
    ASSERT_NE(second, nullptr);
    PaintOnCanvas(*second, {0, 0, 10, 10}, result);
    // The first palette wins: painting the second picture does not replace it with that picture's
    // white entry.
    EXPECT_EQ(*cache.CurrentPalette(), entries);

    // An end record whose count differs from the header's lists nothing.
    const std::string odd = directory.Write("odd.emf", EnhancedMetafile(10, 10, 3, {0x102030}));
    auto* mismatched = dynamic_cast<MetafilePicture*>(cache.Get(odd.c_str(), true, nullptr));
    ASSERT_NE(mismatched, nullptr);
    // The mismatch of 3 against 1 costs the picture its entries, not its load.
    EXPECT_TRUE(mismatched->IsLoaded());
    EXPECT_TRUE(mismatched->Entries().isEmpty());
}

// The end record is found past records of any size; a record too short to be one, or an end
// record whose entries lie beyond it, lists nothing.
TEST_F(PictureCacheTest, AnEnhancedMetafileWalksItsRecordsToTheEndRecord) {
    const std::string file = EnhancedMetafile(10, 10, 1, {0x102030});
    // Makes a bare record head of type and size. The size is written as given, whatever the length
    // of the string, so a record can claim to be of no size at all.
    const auto record = [](uint32_t type, uint32_t size) {
        std::string bytes(8, '\0');
        for (int i = 0; i < 4; ++i) {
            bytes[i] = static_cast<char>((type >> (8 * i)) & 0xFF);
            bytes[4 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        }
        return bytes;
    };
    std::string farOffset = file;
    // Byte 100 is the low byte of the end record's entry offset. With one entry the record is 16 +
    // 4 + 4 = 24 bytes long, so changing the offset from 16 to 28 points past its end.
    farOffset[88 + 12] = 28;
    const struct {
        const char* what;
        std::string bytes;
        bool listed;
    } cases[] = {
        {"a record of eight bytes first", file.substr(0, 88) + record(2, 8) + file.substr(88),
         true},
        {"a record of no size first", file.substr(0, 88) + record(2, 0) + file.substr(88), false},
        {"entries beyond the end record", farOffset, false},
    };
    for (const auto& c : cases) {
        const std::string path = directory.Write("walk.emf", c.bytes);
        // The cases share one file name, so the cache is emptied for Get to read the file just
        // written.
        cache.Clear();
        auto* picture = dynamic_cast<MetafilePicture*>(cache.Get(path.c_str(), true, nullptr));
        ASSERT_NE(picture, nullptr) << c.what;
        EXPECT_TRUE(picture->IsLoaded()) << c.what;
        // A walk that can't go on, as at a record of size zero, must stop with an empty list
        // instead of staying at the same place.
        EXPECT_EQ(picture->Entries().size(), c.listed ? 1 : 0) << c.what;
    }
}

// A metafile that is not kept loads to be painted and is released after; one that cannot be
// read fails when it is painted.
TEST_F(PictureCacheTest, AMetafileNotKeptLoadsForItsPaintAndIsReleasedAfter) {
    const std::string path = directory.Write("loose.emf", EnhancedMetafile(10, 10, 1, {0x102030}));
    Picture* picture = cache.Get(path.c_str(), false, nullptr);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->IsLoaded());
    int32_t result = -1;
    PaintOnCanvas(*picture, {0, 0, 10, 10}, result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(cache.IsPainted());
    EXPECT_FALSE(picture->HasFailed());
    EXPECT_FALSE(picture->IsLoaded());
    // Released, it holds no palette entries either.
    EXPECT_TRUE(dynamic_cast<MetafilePicture*>(picture)->Entries().isEmpty());

    // Clearing resets the painted mark left by the first picture, so the last check speaks for the
    // broken file alone.
    cache.Clear();
    const std::string broken = directory.Write("broken.emf", "not a metafile");
    picture = cache.Get(broken.c_str(), false, nullptr);
    ASSERT_NE(picture, nullptr);
    PaintOnCanvas(*picture, {0, 0, 10, 10}, result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(picture->HasFailed());
    EXPECT_FALSE(cache.IsPainted());
}

// A file that opens but cannot be read, or is larger than any picture, is unreadable, which a
// bitmap takes as a failure; a missing file is not opened.
TEST_F(PictureCacheTest, UnreadableAndOversizedFilesFailUnlikeMissingOnes) {
    // The vector starts with one byte so that the test can see a failed read empty it.
    std::vector<uint8_t> bytes{1};
    const std::string folder = directory.MakeDirectory("folder.bmp");
    EXPECT_EQ(PictureFile::Read(folder.c_str(), bytes), PictureFile::Result::kUnreadable);
    EXPECT_TRUE(bytes.empty());
    // The folder exists and its name ends in .bmp, so Get creates a bitmap picture; the failure
    // shows up when the paint tries to read it.
    Picture* picture = cache.Get(folder.c_str(), false, nullptr);
    ASSERT_NE(picture, nullptr);
    int32_t result = -1;
    PaintOnCanvas(*picture, {0, 0, 10, 10}, result);
    EXPECT_TRUE(picture->HasFailed());

    const std::string huge = directory.Write("huge.bmp", "");
    // Resizing gives the file its length without the test having to build that much content: one
    // byte over the limit.
    std::filesystem::resize_file(huge, BitmapBlock::kMaxFileSize + 1);
    // The previous read emptied the vector, so it is filled again to make the next check count.
    bytes = {1};
    EXPECT_EQ(PictureFile::Read(huge.c_str(), bytes), PictureFile::Result::kUnreadable);
    EXPECT_TRUE(bytes.empty());
    const std::string largest = directory.Write("largest.bmp", "");
    std::filesystem::resize_file(largest, BitmapBlock::kMaxFileSize);
    // The limit itself is still allowed. The file is no valid bitmap, which does not matter here:
    // Read judges the size and leaves the content to its callers.
    EXPECT_EQ(PictureFile::Read(largest.c_str(), bytes), PictureFile::Result::kRead);
    EXPECT_EQ(bytes.size(), BitmapBlock::kMaxFileSize);

    const std::string missing = directory.Path("missing.bmp");
    EXPECT_EQ(PictureFile::Read(missing.c_str(), bytes), PictureFile::Result::kNotOpened);
}

}  // namespace
