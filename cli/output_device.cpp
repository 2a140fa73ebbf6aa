#include "cli/output_device.h"

#include "cli/standard_output.h"

namespace cli {

// Unbuffered, so that every piece reaches the output, and its failure this device, at once.
OutputDevice::OutputDevice(files::OutputFile& file) : file_(&file) {
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

OutputDevice::OutputDevice(std::ostream& out) : out_(&out) {
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 OutputDevice::readData(char*, qint64) { return -1; }

qint64 OutputDevice::writeData(const char* data, qint64 size) {
    if (!failure_.empty()) return -1;
    if (file_) {
        files::WriteError error;
        if (file_->Write({data, static_cast<std::size_t>(size)}, error)) return size;
        failure_ = error.reason;
    } else {
        if (out_->write(data, size)) return size;
        failure_ = WriteFailure(*out_);
    }
    setErrorString(QString::fromStdString(failure_));
    return -1;
}

}  // namespace cli
