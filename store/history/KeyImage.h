#pragma once
// What a key held, as the history keeps it: its values (name, type, bytes, in creation order)
// and, for a tree image, every key below it with theirs, so that writing the image back makes an
// export of the key byte for byte what it was.
//
// Contract
// - read* give nothing when the key does not exist. Reading takes no transaction of its own:
//   callers read inside the change (or read snapshot) they work in.
// - A tree image lists the key itself first (relative path ""), then each key below it, parents
//   before children, subkeys in enumeration order; each key with its stored spelling.
// - fingerprint() of two images is equal exactly when their bytes are (a 64-bit hash; a
//   collision is as unlikely as for any such hash).
// - writeBack puts an image in place of whatever the key holds now (the key made with the
//   spelling `path` gives where it is missing); a tree image replaces the whole tree, a values
//   image the key's values only (its subkeys stay). Raises reg::RegistryError as the hive does.
//   It takes no transaction of its own: callers make it part of theirs (a RecordedChange), so
//   that a failure halfway leaves nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"

namespace zel::history {

using Image = std::vector<uint8_t>;

// The values of the key only, plus the names of its subkeys (they count for the fingerprint of a
// key above the sessions: a session added or removed below it changes it).
std::optional<Image> readValuesImage(const std::shared_ptr<reg::Hive>& hive,
                                     std::string_view path);
Image readValuesImage(const reg::RegKey& key);
// The key and everything below it.
std::optional<Image> readTreeImage(const std::shared_ptr<reg::Hive>& hive, std::string_view path);
Image readTreeImage(const reg::RegKey& key);

uint64_t fingerprint(const Image& image);

void writeBack(const std::shared_ptr<reg::Hive>& hive, std::string_view path, const Image& image,
               bool tree);

// The values of an image's first key (the key itself), for showing what a session held.
std::vector<reg::RegValue> topValues(const Image& image);

// An image read back. Images come from the hive file, which another program could damage: a
// damaged one raises std::runtime_error and nothing of it is used.
struct ImageKey {
    std::string relative;  // "" for the key itself
    std::vector<reg::RegValue> values;
};
struct TreeImage {
    std::string spelling;  // the key's own name as it was stored
    std::vector<ImageKey> keys;
};
TreeImage decodeTreeImage(const Image& image);
std::vector<reg::RegValue> decodeValuesImage(const Image& image);
// writeBack of a tree image under an open parent key (the fast way to put back many sessions of
// one version).
void writeBack(const reg::RegKey& parent, const std::string& name, const TreeImage& image);

}  // namespace zel::history
