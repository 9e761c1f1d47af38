/*
 * Packs both typefaces' glyph bitmaps and a set of pictures into one RGBA image, and keeps a baked
 * copy on disk so a later start can skip the rasterising. buildCached hashes the inputs into a key
 * and hands the cache file to deserialise, which takes it only if checksum, key, sizes and length
 * agree. Otherwise build lays out and paints the atlas, and serialise turns it into the bytes of a
 * new cache file. Both routes fill the same pixels, height and regions, which the lookups then
 * read. The pixels can be released once used, as the lookups need only the height and regions.
 */
#include "platform/render/ui_atlas.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/core/file_read.h"

namespace platform {

namespace {
constexpr int kPad = 2;
// Opens the cache file and is hashed into the content key as well. A change to the layout that
// serialise writes needs a new text here, or an old file with an equal key and salt would be read
// by the new rules.
constexpr char kMagic[] = "STUNTRUN UI ATLAS 2\n";
constexpr const char* kCacheName = "ui-atlas.bin";

// 64-bit FNV-1a, eight bytes a step: fast enough to check megabytes at start.
class Hasher {
public:
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            mix(w);
        }
        // The last 0 to 7 bytes overwrite the low bytes of a word that starts as the length, and
        // their number goes into its top byte. For 11 bytes, one whole word is mixed, then a word
        // with the last 3 bytes and a 3 on top, so trailing zero bytes still change the hash.
        std::uint64_t tail = n;
        std::memcpy(&tail, p + i, n - i);
        mix(tail ^ (static_cast<std::uint64_t>(n - i) << 56));
    }
    template <class T>
    void value(const T& v) {
        bytes(&v, sizeof v);
    }
    // The length goes in first, so neighbouring texts cannot run together: "ab" then "c" hashes
    // differently from "a" then "bc".
    void text(std::string_view s) {
        value(s.size());
        bytes(s.data(), s.size());
    }
    std::uint64_t result() const { return h_; }

private:
    void mix(std::uint64_t w) {
        h_ ^= w;
        h_ *= 0x100000001b3ull;
        // Multiplying carries changes only towards higher bits; folding the high bits down lets
        // them reach the low ones in the next step.
        h_ ^= h_ >> 29;
    }
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

// Everything the atlas is baked from.
std::uint64_t contentKey(const FontAtlas& fonts, const std::vector<PictureDef>& pictures, std::string_view salt) {
    Hasher h;
    h.text(kMagic);
    h.text(salt);
    // The baking constants are part of the key because a change to one of them alters the pixels
    // or the regions while fonts and pictures stay the same.
    h.value(UiAtlas::kWidth);
    h.value(UiAtlas::kMaxHeight);
    h.value(FontAtlas::kBakeSize);
    h.value(FontAtlas::kBitmapSize);
    h.value(fonts.loaded());
    if (fonts.loaded())
        for (int f = 0; f < 2; ++f)
            h.text({reinterpret_cast<const char*>(fonts.fileBytes(f).data()), fonts.fileBytes(f).size()});
    // The counts here and below mark where one list ends and the next begins. A new field of
    // PictureDef or Shape that affects the drawing must be hashed here too, or a stale cache would
    // still match.
    h.value(pictures.size());
    for (const PictureDef& p : pictures) {
        h.text(p.name);
        h.value(p.size);
        h.value(p.shapes.size());
        for (const Shape& s : p.shapes) {
            h.value(static_cast<int>(s.kind));
            h.value(s.color);
            h.value(s.a);
            h.value(s.b);
            h.value(s.r);
            h.value(s.w);
            h.value(s.points.size());
            // An empty vector's data may be null, so it is not handed on; the count of 0 hashed
            // above already stands for it.
            if (!s.points.empty()) h.bytes(s.points.data(), s.points.size() * sizeof(Vec2));
            h.text(s.text);
            h.value(s.bold);
            h.value(s.clipMin);
            h.value(s.clipMax);
        }
    }
    return h.result();
}

// Appends values as their bytes in memory, so the cache depends on this machine's byte order and
// struct layouts. Reader must take the fields back in the same order and with the same types.
class Writer {
public:
    template <class T>
    void value(const T& v) {
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void text(const std::string& s) {
        value(static_cast<std::uint32_t>(s.size()));
        out.append(s);
    }
    std::string out;
};

// Reads what Writer wrote and returns false instead of running past the end. at_ never exceeds the
// input's size, so the remaining length cannot wrap below zero, and comparing against it avoids
// the overflow that adding a huge n to at_ could cause.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    template <class T>
    bool value(T& v) {
        if (in_.size() - at_ < sizeof v) return false;
        std::memcpy(&v, in_.data() + at_, sizeof v);
        at_ += sizeof v;
        return true;
    }
    bool text(std::string& s) {
        std::uint32_t n = 0;
        if (!value(n) || in_.size() - at_ < n) return false;
        s.assign(in_.data() + at_, n);
        at_ += n;
        return true;
    }
    bool raw(void* to, std::size_t n) {
        if (in_.size() - at_ < n) return false;
        std::memcpy(to, in_.data() + at_, n);
        at_ += n;
        return true;
    }
    std::size_t at() const { return at_; }

private:
    std::string_view in_;
    std::size_t at_ = 0;
};

}  // namespace

void UiAtlas::build(const FontAtlas& fonts, const std::vector<PictureDef>& pictures,
                    std::vector<std::string>* overflow) {
    pictures_.clear();
    // Both faces on top, one over the other in their own channels, as tall as the
    // taller face's glyphs reach.
    const int fontRows = fonts.loaded() ? std::max(fonts.rows(0), fonts.rows(1)) : 0;
    // Shelves below the fonts, tallest pictures first so rows pack tightly; laid out
    // first so the atlas is only as tall as it needs to be.
    std::vector<const PictureDef*> order;
    order.reserve(pictures.size());
    for (const auto& p : pictures) order.push_back(&p);
    // Stable, so pictures of equal size keep their given order and the same input gives the same
    // layout.
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->size > b->size; });
    struct Placed {
        const PictureDef* def;
        int x, y, n;
    };
    std::vector<Placed> placed;
    int x = 0, y = fontRows, shelf = 0;
    for (const PictureDef* def : order) {
        const int n = std::max(1, def->size);
        // A picture that would cross the right edge starts a new shelf, below the tallest picture
        // of the current one.
        if (x + n + kPad > kWidth) {
            x = 0;
            y += shelf + kPad;
            shelf = 0;
        }
        // The 8 rows held back leave room for the white patch and for rounding the height up. A
        // picture that does not fit is skipped without ending the loop, as a smaller one later in
        // the order may still fit.
        if (y + n + kPad > kMaxHeight - 8) {
            if (overflow) overflow->push_back(def->name);
            continue;
        }
        placed.push_back({def, x, y, n});
        x += n + kPad;
        shelf = std::max(shelf, n);
    }
    // Room below the last shelf for the white patch in the bottom-right corner.
    height_ = std::min(kMaxHeight, (y + shelf + kPad + 4 + 7) / 8 * 8);
    // Zero everywhere first, so the gaps between pictures are transparent and a glyph texel holds
    // nothing but its faces' coverage.
    pixels_.assign(static_cast<std::size_t>(kWidth) * static_cast<std::size_t>(height_) * 4, 0);
    auto put = [&](int px, int py, const std::uint8_t* rgba) {
        std::copy(rgba, rgba + 4, &pixels_[(static_cast<std::size_t>(py) * kWidth + static_cast<std::size_t>(px)) * 4]);
    };
    if (fonts.loaded())
        for (int f = 0; f < 2; ++f) {
            const auto& bmp = fonts.bitmap(f);
            // Each face writes only its own channel, so the second one does not wipe out the first
            // where they overlap.
            const auto channel = static_cast<std::size_t>(glyphChannel(f));
            for (int py = 0; py < fonts.rows(f); ++py)
                for (int px = 0; px < FontAtlas::kBitmapSize; ++px)
                    pixels_[(static_cast<std::size_t>(py) * kWidth + static_cast<std::size_t>(px)) * 4 + channel] =
                        bmp[static_cast<std::size_t>(py) * FontAtlas::kBitmapSize + static_cast<std::size_t>(px)];
        }
    const float u = 1.0f / static_cast<float>(kWidth), v = 1.0f / static_cast<float>(height_);
    for (const Placed& p : placed) {
        const Bitmap bmp = rasterise(*p.def, fonts.loaded() ? &fonts : nullptr);
        for (int py = 0; py < p.n; ++py)
            for (int px = 0; px < p.n; ++px)
                put(p.x + px, p.y + py,
                    &bmp.rgba[(static_cast<std::size_t>(py) * static_cast<std::size_t>(p.n) +
                               static_cast<std::size_t>(px)) *
                              4]);
        // Half a texel in, so bilinear filtering never reads a neighbour.
        pictures_[p.def->name] = {
            {(static_cast<float>(p.x) + 0.5f) * u, (static_cast<float>(p.y) + 0.5f) * v},
            {(static_cast<float>(p.x + p.n) - 0.5f) * u, (static_cast<float>(p.y + p.n) - 0.5f) * v}};
    }
    const std::uint8_t white[4] = {255, 255, 255, 255};
    for (int py = height_ - 4; py < height_; ++py)
        for (int px = kWidth - 4; px < kWidth; ++px) put(px, py, white);
    // Both corners are the same point, the middle of the 4 by 4 patch. Bilinear filtering there
    // blends four white texels, so a quad of any size gets plain white.
    white_ = {{(static_cast<float>(kWidth) - 2) * u, (static_cast<float>(height_) - 2) * v},
              {(static_cast<float>(kWidth) - 2) * u, (static_cast<float>(height_) - 2) * v}};
}

std::string UiAtlas::serialise(std::uint64_t key, const std::vector<std::string>& overflow) const {
    Writer w;
    w.out.reserve(pixels_.size() + 4096);
    // Without the terminating zero, matching the size deserialise compares.
    w.out.append(kMagic, sizeof kMagic - 1);
    w.value(key);
    w.value(static_cast<std::uint32_t>(kWidth));
    w.value(static_cast<std::uint32_t>(height_));
    w.value(static_cast<std::uint32_t>(pictures_.size()));
    for (const auto& [name, region] : pictures_) {
        w.text(name);
        w.value(region);
    }
    w.value(white_);
    w.value(static_cast<std::uint32_t>(overflow.size()));
    for (const std::string& name : overflow) w.text(name);
    w.value(static_cast<std::uint64_t>(pixels_.size()));
    w.out.append(reinterpret_cast<const char*>(pixels_.data()), pixels_.size());
    // The checksum covers all that was written so far and must stay the last 8 bytes, where
    // deserialise looks for it.
    Hasher check;
    check.bytes(w.out.data(), w.out.size());
    w.value(check.result());
    // The move is needed: out is a member of a local, which is not moved by itself on return, and
    // the pixels would be copied.
    return std::move(w.out);
}

// Everything is read into locals and stored only after the last check, so a refused file leaves
// the atlas and `overflow` as they were.
bool UiAtlas::deserialise(const std::string& bytes, std::uint64_t key, std::vector<std::string>& overflow) {
    constexpr std::size_t kMagicSize = sizeof kMagic - 1;
    // The length test comes first because the code below subtracts 8 from the size.
    if (bytes.size() < kMagicSize + 8 || bytes.compare(0, kMagicSize, kMagic) != 0) return false;
    // The check over everything before it catches a torn or altered file.
    std::uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + bytes.size() - 8, 8);
    Hasher check;
    check.bytes(bytes.data(), bytes.size() - 8);
    if (check.result() != stored) return false;
    Reader r(std::string_view(bytes).substr(0, bytes.size() - 8));
    std::string skip(kMagicSize, '\0');
    std::uint64_t fileKey = 0;
    std::uint32_t width = 0, height = 0, count = 0;
    if (!r.raw(skip.data(), kMagicSize) || !r.value(fileKey) || fileKey != key || !r.value(width) || !r.value(height) ||
        width != kWidth || height == 0 || height > kMaxHeight || !r.value(count))
        return false;
    std::map<std::string, AtlasRegion, std::less<>> regions;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name;
        AtlasRegion region;
        if (!r.text(name) || !r.value(region)) return false;
        regions[name] = region;
    }
    AtlasRegion white;
    std::uint32_t overflowCount = 0;
    if (!r.value(white) || !r.value(overflowCount)) return false;
    std::vector<std::string> left;
    for (std::uint32_t i = 0; i < overflowCount; ++i) {
        std::string name;
        if (!r.text(name)) return false;
        left.push_back(std::move(name));
    }
    std::uint64_t size = 0;
    // The size must follow from the width and height already checked, which bounds the allocation
    // below whatever the file claims.
    if (!r.value(size) || size != static_cast<std::uint64_t>(width) * height * 4) return false;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size));
    // Bytes left over between the pixels and the checksum also refuse the file.
    if (!r.raw(pixels.data(), pixels.size()) || r.at() != bytes.size() - 8) return false;
    pixels_ = std::move(pixels);
    height_ = static_cast<int>(height);
    pictures_ = std::move(regions);
    white_ = white;
    overflow.insert(overflow.end(), left.begin(), left.end());
    return true;
}

bool UiAtlas::buildCached(const FontAtlas& fonts, const std::vector<PictureDef>& pictures,
                          const std::filesystem::path& cacheDir, std::string_view salt,
                          std::vector<std::string>* overflow, std::string* problem) {
    // Gathers the names of pictures left out, from the file or from the build, so a cached atlas
    // reports the same ones as a fresh one.
    std::vector<std::string> left;
    const std::uint64_t key = contentKey(fonts, pictures, salt);
    const std::filesystem::path file = cacheDir / kCacheName;
    if (std::string bytes, why; readFileGuarded(file, FileLimits::kCache, bytes, why) == FileRead::Read) {
        if (deserialise(bytes, key, left)) {
            if (overflow) overflow->insert(overflow->end(), left.begin(), left.end());
            return true;
        }
    }
    build(fonts, pictures, &left);
    if (overflow) overflow->insert(overflow->end(), left.begin(), left.end());
    // Written beside and renamed into place, so a reader sees a whole file or none; not
    // flushed to the disk, as a cache lost in a crash is only baked again (and a torn
    // one fails its check).
    std::error_code ec;
    std::filesystem::create_directories(cacheDir, ec);
    // The process id keeps two running copies from writing the same temporary file. It lies in the
    // cache folder itself, as a rename cannot cross file systems.
    const std::filesystem::path temporary = cacheDir / fmt::format("{}.tmp-{}", kCacheName, getpid());
    if (!ec) {
        const std::string bytes = serialise(key, left);
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Tested after close, since buffered bytes may fail to reach the file only then.
        if (!out) ec = std::make_error_code(std::errc::io_error);
        if (!ec) std::filesystem::rename(temporary, file, ec);
    }
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        if (problem) *problem = "cannot keep the UI atlas in " + file.string() + ": " + ec.message();
    }
    // False means the atlas was baked here, not that it failed; it is ready for use even when the
    // cache could not be written.
    return false;
}

void UiAtlas::releasePixels() {
    pixels_.clear();
    // clear alone would keep the memory reserved.
    pixels_.shrink_to_fit();
}

// The pointer leads into the map, so it must not be kept across another build or a load from the
// cache.
const AtlasRegion* UiAtlas::picture(std::string_view name) const {
    auto it = pictures_.find(name);
    return it == pictures_.end() ? nullptr : &it->second;
}

Vec2 UiAtlas::glyphUv(Vec2 uv) const {
    // Glyph uvs are in the font's packing square, as wide as the atlas, at its top.
    const float sy = static_cast<float>(FontAtlas::kBitmapSize) / static_cast<float>(std::max(1, height_));
    return {uv.x, uv.y * sy};
}

std::vector<std::string> UiAtlas::pictureNames() const {
    std::vector<std::string> names;
    for (auto& [n, r] : pictures_) names.push_back(n);
    return names;
}

}  // namespace platform
