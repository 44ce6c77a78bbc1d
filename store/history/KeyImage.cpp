// Images are plain length-prefixed bytes: they are written once, read rarely, and must keep
// every byte of a value (zeros, odd lengths, text that is not UTF-8) as the hive gave it.
#include "store/history/KeyImage.h"

#include <functional>
#include <stdexcept>

namespace zel::history {

namespace {

void putNumber(Image& out, uint32_t n) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
}

void putBytes(Image& out, std::string_view bytes) {
    putNumber(out, static_cast<uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// The key's values as they are stored, read without copies (images of thousands of sessions are
// read at each commit): the count goes in front once they are counted.
void putValues(Image& out, const reg::RegKey& key) {
    const size_t countAt = out.size();
    putNumber(out, 0);
    uint32_t count = 0;
    key.visitValues([&](std::string_view name, const reg::RegValueView& value) {
        putBytes(out, name);
        putNumber(out, value.type);
        putBytes(out, value.data);
        ++count;
    });
    for (int i = 0; i < 4; ++i) out[countAt + i] = static_cast<uint8_t>(count >> (8 * i));
}

// Reads an image back; a damaged one raises instead of reading past its end.
class Reader {
  public:
    explicit Reader(const Image& image) : image_(image) {}
    bool atEnd() const { return pos_ == image_.size(); }
    uint32_t number() {
        need(4);
        uint32_t n = 0;
        for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(image_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return n;
    }
    std::string_view bytes() {
        const uint32_t n = number();
        need(n);
        std::string_view out(reinterpret_cast<const char*>(image_.data()) + pos_, n);
        pos_ += n;
        return out;
    }
    std::vector<reg::RegValue> values() {
        const uint32_t count = number();
        // Each value takes at least 12 bytes: a count beyond what is left is damage, not a
        // reason to allocate.
        need(size_t{count} * 12);
        std::vector<reg::RegValue> out(count);
        for (auto& v : out) {
            v.name = std::string(bytes());
            v.type = number();
            const auto data = bytes();
            v.data.assign(data.begin(), data.end());
        }
        return out;
    }

  private:
    void need(size_t n) const {
        if (image_.size() - pos_ < n)
            throw std::runtime_error("A session image of the history is damaged");
    }
    const Image& image_;
    size_t pos_ = 0;
};

void writeValues(reg::RegKey& key, const std::vector<reg::RegValue>& values) {
    std::vector<reg::RegKey::ValueWrite> writes;
    writes.reserve(values.size());
    for (const auto& v : values) writes.push_back({v.name, v.type, v.data});
    key.setValues(writes);
}

}  // namespace

std::optional<Image> readValuesImage(const std::shared_ptr<reg::Hive>& hive,
                                     std::string_view path) {
    auto key = reg::RegKey::open(hive, path);
    if (!key) return std::nullopt;
    return readValuesImage(*key);
}

Image readValuesImage(const reg::RegKey& key) {
    Image out;
    putValues(out, key);
    const auto names = key.subkeyNames();
    putNumber(out, static_cast<uint32_t>(names.size()));
    for (const auto& name : names) putBytes(out, name);
    return out;
}

std::optional<Image> readTreeImage(const std::shared_ptr<reg::Hive>& hive,
                                   std::string_view path) {
    auto key = reg::RegKey::open(hive, path);
    if (!key) return std::nullopt;
    return readTreeImage(*key);
}

Image readTreeImage(const reg::RegKey& key) {
    Image out;
    std::function<void(const reg::RegKey&, const std::string&)> walk =
        [&](const reg::RegKey& at, const std::string& relative) {
            putBytes(out, relative);
            putValues(out, at);
            for (const auto& name : at.subkeyNames()) {
                if (auto child = at.openSubkey(name))
                    walk(*child, relative.empty() ? name : relative + "\\" + name);
            }
        };
    // The key's own spelling is part of what it held: a rename that changes only letter case is
    // a change.
    putBytes(out, key.name());
    walk(key, "");
    return out;
}

uint64_t fingerprint(const Image& image) {
    // FNV-1a, 64 bits.
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : image) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

TreeImage decodeTreeImage(const Image& image) {
    Reader in(image);
    TreeImage out;
    out.spelling = std::string(in.bytes());
    while (!in.atEnd()) {
        ImageKey key;
        key.relative = std::string(in.bytes());
        key.values = in.values();
        out.keys.push_back(std::move(key));
    }
    return out;
}

std::vector<reg::RegValue> decodeValuesImage(const Image& image) {
    Reader in(image);
    auto values = in.values();
    for (uint32_t n = in.number(); n > 0; --n) in.bytes();  // the subkeys' names
    if (!in.atEnd()) throw std::runtime_error("A key image of the history is damaged");
    return values;
}

void writeBack(const std::shared_ptr<reg::Hive>& hive, std::string_view path, const Image& image,
               bool tree) {
    // Read whole first: a damaged image changes nothing.
    if (!tree) {
        const auto values = decodeValuesImage(image);
        auto key = reg::RegKey::create(hive, path);
        if (key.values() == values) return;
        for (const auto& name : key.valueNames()) key.deleteValue(name);
        writeValues(key, values);
        return;
    }
    const TreeImage decoded = decodeTreeImage(image);
    auto segments = reg::splitPath(path);
    if (segments.empty()) throw std::runtime_error("A session image cannot replace the root");
    const std::string name = segments.back();
    segments.pop_back();
    std::string parentPath;
    for (const auto& s : segments) parentPath = reg::joinPath(parentPath, s);
    writeBack(reg::RegKey::create(hive, parentPath), name, decoded);
}

void writeBack(const reg::RegKey& parent, const std::string& name, const TreeImage& image) {
    parent.deleteSubkeyTree(name);
    auto top = parent.createSubkey(name);
    for (const auto& key : image.keys) {
        auto at = key.relative.empty() ? top : top.createSubkey(key.relative);
        writeValues(at, key.values);
    }
}

std::vector<reg::RegValue> topValues(const Image& image) {
    auto decoded = decodeTreeImage(image);
    if (decoded.keys.empty()) return {};
    return std::move(decoded.keys.front().values);
}

}  // namespace zel::history
