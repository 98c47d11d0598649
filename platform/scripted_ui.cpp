/*
 * Implements ScriptedUi: each dialog call first appends its request to the public record vectors,
 * then pops the next scripted answer from that dialog's queue. Open and save dialogs share
 * fileAnswers, so answers must be queued in call order.
 */
#include "platform/scripted_ui.h"

namespace platform {
namespace {

// Moves the front element out and removes it; an empty queue returns fallback and stays empty.
template <typename T> T takeOr(std::deque<T>& queue, T fallback)
{
    if (queue.empty())
        return fallback;
    T v = std::move(queue.front());
    queue.pop_front();
    return v;
}

} // namespace

MessageResult ScriptedUi::messageBox(const std::string& text, const std::string& caption,
                                     MessageIcon icon, MessageButtons buttons)
{
    messages.push_back({text, caption, icon, buttons});
    return takeOr(messageAnswers, MessageResult::Ok);
}

std::optional<std::string> ScriptedUi::openFileName(const FileDialogRequest& request)
{
    prompts.push_back(request.title);
    filters.push_back(request.filter);
    return takeOr<std::optional<std::string>>(fileAnswers, std::nullopt);
}

std::optional<std::string> ScriptedUi::saveFileName(const FileDialogRequest& request)
{
    prompts.push_back(request.title);
    filters.push_back(request.filter);
    return takeOr<std::optional<std::string>>(fileAnswers, std::nullopt);
}

// Only the caption is recorded; the prompt and initial text are ignored.
std::optional<std::string> ScriptedUi::inputText(const std::string& caption, const std::string&,
                                                 const std::string&)
{
    prompts.push_back(caption);
    return takeOr<std::optional<std::string>>(inputAnswers, std::nullopt);
}

std::optional<uint32_t> ScriptedUi::chooseColor(uint32_t)
{
    // A color request adds the fixed entry "color" to prompts, among the dialog captions.
    prompts.push_back("color");
    return takeOr<std::optional<uint32_t>>(colorAnswers, std::nullopt);
}

} // namespace platform
