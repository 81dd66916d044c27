#include "common/ErrorMessage.h"

#include "common/VarnelError.h"

#include <exception>

using namespace Qt::StringLiterals;

QString ErrorMessage::ofCurrentException()
{
    try {
        throw;
    } catch (const VarnelError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return u"Unknown error"_s;
    }
}
