# A test tone made by another program than ours (sox) with the build: a machine without sox fails
# to configure instead of skipping the cases that need it. Makes OUTPUT (stereo, 16-bit, 44100 Hz)
# before TEST_TARGET is built.
function(ondavix_sox_tone test_target output frequency seconds)
  find_program(ONDAVIX_SOX sox REQUIRED)
  get_filename_component(name ${output} NAME_WE)
  add_custom_command(OUTPUT ${output}
    COMMAND ${ONDAVIX_SOX} -n -r 44100 -c 2 -b 16 ${output} synth ${seconds} sine ${frequency}
    COMMENT "Making the ${frequency} Hz test tone ${name} with sox" VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${output})
  add_dependencies(${test_target} ${name})
endfunction()
