// The question bank files of the data directory: every "*.gift" entry of its folder
// "banks" (on Windows "*.GIFT" too, as names there ignore letter case) but hidden
// ones, read whole and read-only each time they are asked for; the folder's files of
// other names are listed unread.
#pragma once

#include <QDir>

#include "platform/services.h"

namespace normodoc {

class BankFolder : public BankFiles {
  public:
    explicit BankFolder(QDir dataDir) : dataDir_(std::move(dataDir)) {}
    // In bank order (sortBankFiles); none when the folder is missing. Entries of every
    // kind count, so that a folder or a pipe named *.gift is reported as what it is.
    std::vector<BankFileText> readAll() override;
    std::string folder() const override;

  private:
    QDir dataDir_;
};

}  // namespace normodoc
