package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class TracerNoticesTest {
    // A stream that gives a byte a read, so that every line is cut wherever a read can cut it.
    private static InputStream byteAtATime(byte[] bytes) {
        return new ByteArrayInputStream(bytes) {
            @Override
            public synchronized int read(byte[] b, int off, int len) {
                return super.read(b, off, Math.min(len, 1));
            }
        };
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "the run's lines pass | I/orvik: init 480x800\\norvik: verdict: PASS\\n | I/orvik: init 480x800\\norvik: verdict: PASS\\n",
        "the tracer's notices go | apitrace: loaded into /usr/bin/dash\\norvik: a\\napitrace: tracing to /t/.x.part\\n"
            + "apitrace: unloaded from /usr/bin/dash\\n | orvik: a\\n",
        "its other words stay | apitrace: error: cannot write\\napitrace: warning: glVertexAttribPointer: call will be"
            + " faked due to pointer to user memory (x)\\n | apitrace: error: cannot write\\n",
        "a progress line's returns pass | orvik: frame 1\\rorvik: frame 2\\rapitrace: loaded into java\\n"
            + "orvik: done | orvik: frame 1\\rorvik: frame 2\\rorvik: done",
        "a line like the prefix passes | apitrac\\napitrace:x\\napitrace: | apitrac\\napitrace:x\\napitrace:"})
    void dropsOnlyTheTracersNotices(String name, String in, String out) throws Exception {
        byte[] input = in.replace("\\n", "\n").replace("\\r", "\r").getBytes(StandardCharsets.UTF_8);
        String expected = out.replace("\\n", "\n").replace("\\r", "\r");
        for (InputStream from : new InputStream[] {new ByteArrayInputStream(input), byteAtATime(input)}) {
            ByteArrayOutputStream to = new ByteArrayOutputStream();
            TracerNotices.filter(from, to);
            assertEquals(expected, to.toString(StandardCharsets.UTF_8));
        }
    }
}
