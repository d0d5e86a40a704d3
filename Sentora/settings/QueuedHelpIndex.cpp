/*
 * Runs each help search as a job on a serial queue and posts its ids to the GUI queue, where the
 * caller's answer is called.
 */
#include "settings/QueuedHelpIndex.h"

#include "foundation/ThreadSerialQueue.h"
#include "help/HelpEngine.h"
#include "scheduling/GuiQueue.h"

namespace sentora {

QueuedHelpIndex::QueuedHelpIndex(std::shared_ptr<GuiQueue> gui)
    : engine_(std::make_shared<tolva::HelpEngine>()),
      gui_(std::move(gui)),
      queue_(std::make_unique<tolva::ThreadSerialQueue>()) {}

QueuedHelpIndex::~QueuedHelpIndex() = default;

void QueuedHelpIndex::search(std::string query, Answer answer) {
    // The job holds its own references to the engine and GUI queue instead of `this`; `mutable`
    // lets it move the answer onward.
    queue_->async([engine = engine_, gui = gui_, query = std::move(query), answer = std::move(answer)]() mutable {
        auto ids = engine->search(query);
        gui->post([answer = std::move(answer), ids = std::move(ids)]() mutable { answer(std::move(ids)); });
    });
}

void QueuedHelpIndex::warmUp() {
    queue_->async([engine = engine_] { engine->warmUp(); });
}

}  // namespace sentora
