#pragma once
// The toolbar pictures of the preview, drawn rather than shipped.

class QIcon;

namespace nq {

enum class TnqPreviewButtonId;

QIcon previewIcon(TnqPreviewButtonId id);

} // namespace nq
