// The page's build: no artwork carried decoded. The page decodes the sample
// portrait and each overlay the first time it shows them (a few
// milliseconds for 100 x 100 pictures) rather than download them twice.
#include "tool/assets/assets.h"

namespace tavrin {

std::optional<ObjectPicture> PredecodedAsset(ByteView) { return std::nullopt; }

}  // namespace tavrin
