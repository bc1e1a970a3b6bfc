#pragma once

#include <QByteArray>

#include <exception>
#include <string>

// A folder the file list could not enter or read, as data: what was done, the folder's bytes
// and the errno. The windows put it into words; what() is a plain technical line for logs.
class FolderError : public std::exception
{
public:
    enum class Operation {
        Enter, // making it the working directory
        Read,  // opening or reading its entries
    };

    FolderError(Operation operation, const QByteArray& folder, int error);

    Operation operation() const { return operation_; }
    QByteArray folder() const { return folder_; }
    int error() const { return error_; }

    const char* what() const noexcept override;

private:
    Operation operation_;
    QByteArray folder_;
    int error_;
    std::string what_;
};
