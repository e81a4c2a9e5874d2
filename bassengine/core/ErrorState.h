#pragma once
// The calling thread's BASS error code, as BASS_ErrorGetCode reports it.
namespace bassengine {

void setError(int code);
int lastError();

// Sets the code and passes a failure value through: `return fail(BASS_ERROR_HANDLE, 0);`
template <typename T>
T fail(int code, T value)
{
    setError(code);
    return value;
}

} // namespace bassengine
