#include "model/UndoStack.h"

#include <stdexcept>

void UndoStack::push(std::unique_ptr<UndoObject> command)
{
    undoCommands.push_back(std::move(command));
    if (count() > stackDepth)
        undoCommands.erase(undoCommands.begin());
}

void UndoStack::undo()
{
    if (undoCommands.empty())
        throw std::out_of_range("nothing to undo");
    // Off the stack before it runs, so that the action may push its own inverse.
    std::unique_ptr<UndoObject> command = std::move(undoCommands.back());
    undoCommands.pop_back();
    command->undo();
}

void UndoStack::undoWith(std::unique_ptr<UndoObject> redo)
{
    undo();
    push(std::move(redo));
}
