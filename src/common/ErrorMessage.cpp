/*
 * Turns the exception in flight into text by rethrowing it and catching it by type.
 */
#include "common/ErrorMessage.h"

#include "common/VarnelError.h"

#include <exception>

QString ErrorMessage::ofCurrentException()
{
    try {
        throw;
    } catch (const VarnelError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return HeldText{u"lblstrUnknownError", u"Unknown error"}.text();
    }
}
