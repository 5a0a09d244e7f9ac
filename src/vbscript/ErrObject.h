#pragma once

#include "vbscript/Interpreter.h"

namespace tovan::vbs {

// The Err object: the last error `On Error Resume Next` passed over, and Raise and Clear.
class ErrObject final : public NativeObject
{
public:
    QString typeName() const override { return QStringLiteral("ErrObject"); }
    Variant member(Frame &frame, const QString &name, ObjectBridge::Access access,
                   std::vector<Variant> &arguments) override;

    void set(const VbError &error);
    void clear();
    int number() const { return m_number; }

private:
    int m_number = 0;
    QString m_description;
    QString m_source;
    QString m_helpFile;
    int m_helpContext = 0;
};

} // namespace tovan::vbs
