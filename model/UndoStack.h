#pragma once
#include <cstdint>
#include <memory>
#include <vector>

// An action that can be taken back. The base action does nothing.
class UndoObject {
public:
    UndoObject() = default;
    UndoObject(const UndoObject&) = delete;
    UndoObject& operator=(const UndoObject&) = delete;
    virtual ~UndoObject() = default;

    virtual void undo() {}
};

// A bounded stack of actions, oldest first. Pushing past the depth drops the oldest action.
class UndoStack {
public:
    explicit UndoStack(std::int32_t depth) : stackDepth(depth) {}

    void clear() { undoCommands.clear(); }
    // Appends command; then, when the stack holds more than its depth, drops the oldest one.
    void push(std::unique_ptr<UndoObject> command);
    // Takes the newest action off the stack, then runs its undo. Throws std::out_of_range on
    // an empty stack: callers ask isUndoAvailable first.
    void undo();
    // An undo that can itself be undone: takes the newest action off the stack and runs it,
    // then pushes redo (the action that brings back what it replaced) in its place. Throws
    // std::out_of_range on an empty stack, before anything runs.
    void undoWith(std::unique_ptr<UndoObject> redo);
    bool isUndoAvailable() const { return count() > 0; }
    std::int32_t count() const { return static_cast<std::int32_t>(undoCommands.size()); }
    std::int32_t depth() const { return stackDepth; }

private:
    std::vector<std::unique_ptr<UndoObject>> undoCommands;
    std::int32_t stackDepth;
};
