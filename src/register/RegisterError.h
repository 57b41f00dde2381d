#pragma once

#include "core/AppError.h"

// A failed exchange with the register: no connection, a time-out, a refused
// password, an HTTP error status or an answer the client cannot take. Commands
// that guard an exchange turn it into the link-failure report; elsewhere its
// text reaches the top-level handler.
class RegisterError : public AppError
{
public:
    using AppError::AppError;
};
