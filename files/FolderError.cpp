/*
 * Builds the message once, in the constructor, so that what() only hands out a pointer, good for
 * as long as the error object lives unchanged.
 */
#include "FolderError.h"

#include <cstring>

FolderError::FolderError(Operation operation, const QByteArray& folder, int error)
    : operation_(operation), folder_(folder), error_(error),
      what_(std::string(operation == Operation::Enter ? "cannot enter folder \"" : "cannot read folder \"") +
            folder.toStdString() + "\": " + std::strerror(error))
{}

const char* FolderError::what() const noexcept
{
    return what_.c_str();
}
