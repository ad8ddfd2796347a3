#pragma once
// The one confirmation every "Delete" of a tag goes through: it names the tag, says how
// many securities lose it and that securities are never deleted. Confirming sends one
// Delete and closes the dialog in the same step, so a second quick click finds it gone.

#include <cstddef>
#include <optional>
#include <string>

#include "app/logic/kit/state/overlays.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/tags/tag_picker.h"
#include "reactive/reactive.h"

namespace vek::app::tags {

inline constexpr double kDeleteTagDialogWidth = 420;

std::string delete_tag_title(const std::string& name);  // Delete “{}”?
std::string delete_tag_body(size_t members);

using DeleteRequest = reactive::Signal<std::optional<state::DeleteTagConfirmation>>;
// "Delete tag": the Delete of the requested tag (when there is a request and a handler),
// then no request. "Cancel": no request.
void confirm_tag_delete(const DeleteRequest& request, const MutationSlot& mutate);
void cancel_tag_delete(const DeleteRequest& request);

theme::StyleRecord delete_dialog_title_style();
theme::StyleRecord delete_dialog_body_style();
theme::StyleRecord delete_dialog_cancel_style();
theme::StyleRecord delete_dialog_confirm_style();

}  // namespace vek::app::tags
