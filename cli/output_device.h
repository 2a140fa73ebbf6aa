#pragma once
// A Qt writer's bytes (an image's, an SVG generator's, a PDF writer's) into one of the run's
// outputs: a file written through files::OutputFile, or the run's standard output.

#include <QIODevice>
#include <ostream>
#include <string>

#include "files/safe_file.h"

namespace cli {

class OutputDevice final : public QIODevice {
public:
    explicit OutputDevice(files::OutputFile& file);
    explicit OutputDevice(std::ostream& out);

    bool isSequential() const override { return true; }

    // Why a write failed, for the user ("No space left on device"); empty while none has.
    const std::string& failure() const { return failure_; }

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    files::OutputFile* file_ = nullptr;
    std::ostream* out_ = nullptr;
    std::string failure_;
};

}  // namespace cli
